#pragma once

// The pictures shared by the main window, the navigators and the scheduler:
// one hidden form owns the lists; the fixed positions of the pictures in them
// are named in ImagesStore.h (without widgets), so no other code writes an index.

#include "ImagesStore.h"
#include "qvBaseFrm.h"

class TqvImageList;

// Never shown; made once at start-up, right after the main window and the
// library's own picture form.
class TImagesForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TImagesForm(QWidget* AOwner = nullptr);
    ~TImagesForm() override;

    // The form the program made (nullptr before it exists or after it went).
    static TImagesForm* Instance();

    // 16 x 16, 82 pictures: toolbars, menus and trees.
    TqvImageList* ilSmallMain() const { return FilSmallMain; }
    // 24 x 24 and 16 x 16, 12 each: the navigation bar's large and small icons.
    TqvImageList* ilNavBarImages() const { return FilNavBarImages; }
    TqvImageList* ilNavBarSmallImages() const { return FilNavBarSmallImages; }
    // 17 x 17, 2 pictures: the scheduler's flags.
    TqvImageList* ilScheduler() const { return FilScheduler; }

private:
    TqvImageList* FilSmallMain;
    TqvImageList* FilNavBarImages;
    TqvImageList* FilNavBarSmallImages;
    TqvImageList* FilScheduler;
};
