/*
 * Puts a skin made from a text into effect for an object's lifetime. The constructor moves the
 * skins path to a private folder, keeps the choice file's bytes before activating the skin can
 * change them, then writes and activates the skin. The destructor undoes this in reverse and
 * clears the path last.
 */
#include "TestSkin.h"

#include "TestSupport.h"
#include "qvDxSkins.h"

#include <QDir>
#include <QFile>

struct TTestSkin::TData {
    TTestDir Dir;
    QString ChoiceFile;
    // Tells a missing file from an empty one, since Choice is empty for both.
    bool ChoiceExisted = false;
    QByteArray Choice;
};

TTestSkin::TTestSkin(const QByteArray& AText) : FData(std::make_unique<TData>())
{
    TQvDxSkins::SetSkinsPath(FData->Dir.FilePath(QStringLiteral("Skins")));
    FData->ChoiceFile = TQvDxSkins::SkinChoiceFileName();
    QFile choice(FData->ChoiceFile);
    FData->ChoiceExisted = choice.exists();
    if (FData->ChoiceExisted && choice.open(QIODevice::ReadOnly))
        FData->Choice = choice.readAll();
    QDir().mkpath(TQvDxSkins::SkinsPath());
    QFile file(TQvDxSkins::SkinsPath() + QStringLiteral("Test.skn"));
    if (file.open(QIODevice::WriteOnly))
        file.write(AText);
    file.close();
    TQvDxSkins::SetActiveSkin(QStringLiteral("Test"));
}

TTestSkin::~TTestSkin()
{
    TQvDxSkins::UsePlainLook();
    QFile::remove(FData->ChoiceFile);
    if (FData->ChoiceExisted) {
        QFile choice(FData->ChoiceFile);
        if (choice.open(QIODevice::WriteOnly))
            choice.write(FData->Choice);
    }
    TQvDxSkins::SetSkinsPath(QString());
}
