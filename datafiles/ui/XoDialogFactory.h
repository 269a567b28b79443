#pragma once

// The product's file dialogs: backups, new data files and holiday files,
// with the product's filters (converted for Qt by the dialogs) and default
// extensions. Each dialog is owned by AOwner (else the active form); callers
// may delete it when done.

#include "qvDialogFactory.h"

class TXoDialogFactory : public TDialogFactory {
public:
    static TqvOpenDialog* CreateOpenXoBackupFileDialog(QObject* AOwner, const QString& AInitialDir = QString());
    static TqvSaveDialog* CreateSaveXoBackupFileDialog(QObject* AOwner, const QString& AInitialDir = QString());
    static TqvSaveDialog* CreateSaveXoFileDialog(QObject* AOwner, const QString& AInitialDir = QString());
    static TqvOpenDialog* CreateOpenHolidayFileDialog(QObject* AOwner, const QString& AInitialDir = QString());
};
