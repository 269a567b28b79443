#pragma once

#include <QFont>
#include <QList>

class QAction;
class QWidget;

// Helpers for toolbars, menu bars and menus: a bar's "links" are the actions
// it shows, in order; its "items" are those actions.
class TqvDxBarUtils {
public:
    // From the last link to the first: deletes the action when AFreeItems,
    // else only takes it off the bar. Painting waits until the end.
    static void Clear(QWidget* ABar, bool AFreeItems);
    static void Delete(QWidget* ABar, int AIndex, bool AFreeItem);
    // Index of the first link to AItem; -1 when none.
    static int IndexOf(const QWidget* ABar, const QAction* AItem);
    static bool GetVisible(const QAction* AItem);
    static void SetVisible(QAction* AItem, bool AVisible);
    // Removes the "&" marks from the captions of the toolbar buttons that
    // show their caption or have no image; their actions keep them.
    static void StripHotKey(QWidget* ABar);
    // Gives those buttons their action's caption again.
    static void UnStripHotKey(QWidget* ABar);
    // The bar takes AFont's family and size.
    static void UpdateFont(QWidget* ABar, const QFont& AFont);
    // A caption without its hot-key marks ("&&" stays one "&").
    static QString StripHotKeyText(const QString& ACaption);
};
