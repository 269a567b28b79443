/*
 * Creates the two shared image lists and publishes the first form made as the instance others can
 * reach. The lists are children of the form and go with it.
 */
#include "qvImagesFrm.h"

#include "qvImageList.h"

#include <QPointer>

namespace {

QPointer<TqvImagesForm>& TheForm()
{
    static QPointer<TqvImagesForm> form;
    return form;
}

// A list of ACount entries "<prefix><index>"; the first ones take the given
// theme pictures.
QList<TqvImageListEntry> NumberedEntries(const QString& APrefix, int ACount, const QStringList& AThemeNames)
{
    QList<TqvImageListEntry> entries;
    // value(i) gives an empty string past the end of the theme names, which makes a transparent
    // picture. Of the 85 faces, Face0 to Face22 have a theme name.
    for (int i = 0; i < ACount; ++i)
        entries.append({APrefix + QString::number(i), AThemeNames.value(i)});
    return entries;
}

} // namespace

TqvImagesForm::TqvImagesForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("qvImagesForm"));
    FilMain = new TqvImageList(this, QStringLiteral("ilMain"), QSize(16, 16),
                               NumberedEntries(QStringLiteral("Main"), 57, {}));
    FilFace = new TqvImageList(
        this, QStringLiteral("ilFace"), QSize(20, 20),
        NumberedEntries(QStringLiteral("Face"), 85,
                        {"face-smile",    "face-smile-big", "face-laugh",     "face-wink",        "face-sad",
                         "face-crying",   "face-angry",     "face-surprise",  "face-cool",        "face-kiss",
                         "face-plain",    "face-uncertain", "face-raspberry", "face-embarrassed", "face-worried",
                         "face-devilish", "face-angel",     "face-monkey",    "face-sick",        "face-tired",
                         "face-glasses",  "face-smirk",     "face-yawn"}));
    // A second form gets its own lists but doesn't replace the first as the instance.
    if (!TheForm())
        TheForm() = this;
}

TqvImagesForm::~TqvImagesForm()
{
    // Clears the pointer before the base class and the child lists are destroyed, so Instance()
    // doesn't return a half-destroyed form.
    if (TheForm() == this)
        TheForm() = nullptr;
}

TqvImagesForm* TqvImagesForm::Instance()
{
    return TheForm();
}

#include "moc_qvImagesFrm.cpp"
