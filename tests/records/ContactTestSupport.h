#pragma once

// A data file open for contact tests, with a row mapper for contacts when none
// is registered, and the name options set to known values: Latin names
// first-middle-last, Chinese names last-first without spaces, Chinese
// surnames and pinyin abbreviations, names typed in parts.

#include "Contact.h"
#include "RecordKindsTestSupport.h"

#include <QByteArray>
#include <QColor>

class TContactFileTest : public TRecordModelFileTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new contact, not saved.
    TDomainObjectPtr<TContact> NewContact() { return TContact::Create(NullID, false); }

private:
    bool FRegisteredMapper = false;
};

// A picture of one colour, as the bytes of a file in that format ("PNG", "JPG").
QByteArray PictureBytes(int AWidth, int AHeight, const char* AFormat = "PNG", QColor AColor = QColor(10, 200, 30));
