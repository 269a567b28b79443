#pragma once

class QWidget;

// What the library uses of the record editors' data-aware rich-text editor
// panel. The editors implement it on their panel widget.
class IqvDBRichViewEdit {
public:
    virtual ~IqvDBRichViewEdit() = default;
    // The panel itself.
    virtual QWidget* RichViewEditWidget() = 0;
    // Editing of the text ended: the text reaches the field it shows.
    virtual void EditingFinished() = 0;
};
