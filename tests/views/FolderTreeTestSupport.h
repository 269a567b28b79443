#pragma once

// A fixture with the shared fixture data file open and the record model
// registered, whose folder table may be damaged by SQL: the parent link's
// foreign key is dropped, so folders may name missing parents. Tests that
// build their own groups drop the fixture's first (DropFixtureGroups).

#include "XoDBFileTestSupport.h"

#include <QString>

class TFolderTreeFileTest : public TXoDBFileTest {
protected:
    static constexpr int32_t ContactKind = 1;

    void SetUp() override;
    void TearDown() override;

    // A folder row of the kind inserted by SQL, ordered by its id.
    void InsertFolder(int32_t AID, const QString& AName, int32_t AParentID = NullID, bool AVisible = true,
                      int32_t AInfoTypeID = ContactKind);
    // Leaves only the default folders.
    void DropFixtureGroups();
    // The stored parent of a folder; NullID for none.
    int32_t StoredParent(int32_t AID);
    int32_t DefaultContactFolder();
};
