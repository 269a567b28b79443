#pragma once

// The library's own pictures: ilMain (16 x 16, 57 pictures) for the rich-text
// editor's toolbars and ilFace (20 x 20, 85 face pictures) that the editor's
// face picker inserts into documents. A hidden form made once at start-up,
// right after the main window.

#include "qvBaseFrm.h"

class TqvImageList;

class TqvImagesForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TqvImagesForm(QWidget* AOwner = nullptr);
    ~TqvImagesForm() override;

    // The form the program made (nullptr before it exists or after it went).
    static TqvImagesForm* Instance();

    TqvImageList* ilMain() const { return FilMain; }
    TqvImageList* ilFace() const { return FilFace; }

private:
    TqvImageList* FilMain;
    TqvImageList* FilFace;
};
