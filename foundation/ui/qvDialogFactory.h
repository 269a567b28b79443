#pragma once

#include "qvDialogs.h"

#include <QString>

#include <functional>

// Open and save dialogs per kind of file, with the filters of the library's
// text store. Each dialog is owned by AOwner, else by the active form, else
// by the application; callers may delete it when done.
class TDialogFactory {
public:
    static TqvOpenDialog* CreateOpenAllFilesDialog(QObject* AOwner, const QString& AInitialDir = QString(),
                                                   bool AMultiSelect = false);
    static TqvOpenDialog* CreateOpenCSVFileDialog(QObject* AOwner, const QString& AInitialDir = QString());
    static TqvOpenPictureDialog* CreateOpenPictureDialog(QObject* AOwner, const QString& AInitialDir = QString());
    static TqvOpenDialog* CreateOpenRichViewSupportedFileDialog(QObject* AOwner,
                                                                const QString& AInitialDir = QString());
    static TqvOpenDialog* CreateOpenTextFileDialog(QObject* AOwner, const QString& AInitialDir = QString());
    static TqvOpenDialog* CreateOpenSoundFileDialog(QObject* AOwner, const QString& AInitialDir = QString());
    static TqvSaveDialog* CreateSaveAsDialog(QObject* AOwner, const QString& AInitialDir = QString());
    static TqvSaveDialog* CreateSaveCSVFileDialog(QObject* AOwner, const QString& AInitialDir = QString());
    static TqvSaveDialog* CreateSaveHtmlFileDialog(QObject* AOwner, const QString& AInitialDir = QString());
    static TqvSaveDialog* CreateSaveRichViewSupportedFileDialog(QObject* AOwner,
                                                                const QString& AInitialDir = QString());
    static TqvSaveDialog* CreateSaveTextFileDialog(QObject* AOwner, const QString& AInitialDir = QString());

    // The options of open and of save dialogs.
    static TOpenOptions OpenOptions();
    static TOpenOptions SaveOptions();

    // A dialog of AMake's class with the caller's options and filter.
    static TqvFileDialog* CreateDialog(QObject* AOwner, const QString& AInitialDir, TOpenOptions AOptions,
                                       const std::function<TqvFileDialog*(QObject*)>& AMake, const QString& AFilter);
    template <class T = TqvOpenDialog>
    static T* CreateOpenDialog(QObject* AOwner, const QString& AInitialDir, TOpenOptions AOptions,
                               const QString& AFilter)
    {
        return static_cast<T*>(CreateDialog(
            AOwner, AInitialDir, AOptions, [](QObject* AParent) { return new T(AParent); }, AFilter));
    }
    template <class T = TqvSaveDialog>
    static T* CreateSaveDialog(QObject* AOwner, const QString& AInitialDir, TOpenOptions AOptions,
                               const QString& AFilter)
    {
        return CreateOpenDialog<T>(AOwner, AInitialDir, AOptions, AFilter);
    }
};
