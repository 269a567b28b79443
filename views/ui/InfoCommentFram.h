#pragma once

// The comment pane under a record list: the focused record's rich-text
// comment. The page binds the pane to its data source once and sets the
// comment column at each reload; the pane follows the source's current row.

#include "qvBaseFram.h"

#include <QString>

class TDataSource;
class TInfoObject;
class TqvDBRichViewEdit;

// The pane's operations; here they do nothing.
class TInfoCommentFrame : public TqvBaseFrame {
    Q_OBJECT
public:
    explicit TInfoCommentFrame(QWidget* AOwner = nullptr);

    bool AllowSkin() override { return false; }

    virtual void SetDataSource(TDataSource* ADataSource);
    virtual void SetDataField(const QString& AFieldName);
    virtual void SetInfoObject(TInfoObject* AInfoObject);
    virtual void SetReadOnly(bool AReadOnly);
    virtual void CloseRichViewDialogs();
};

// The pane with one rich-text editor, edtComment, filling it; new text takes
// the user's default comment font.
class TInfoRichViewEditCommentFrame : public TInfoCommentFrame {
    Q_OBJECT
public:
    explicit TInfoRichViewEditCommentFrame(QWidget* AOwner = nullptr);

    TqvDBRichViewEdit* edtComment() const { return FedtComment; }

    void SetDataSource(TDataSource* ADataSource) override;
    // The editor's column; its dialogs are closed.
    void SetDataField(const QString& AFieldName) override;
    void SetReadOnly(bool AReadOnly) override;
    void CloseRichViewDialogs() override;

private:
    TqvDBRichViewEdit* FedtComment = nullptr;
};

// The same with the editor in full formatting mode.
class TInfoAdvancedRichViewEditCommentFrame : public TInfoRichViewEditCommentFrame {
    Q_OBJECT
public:
    explicit TInfoAdvancedRichViewEditCommentFrame(QWidget* AOwner = nullptr);
};
