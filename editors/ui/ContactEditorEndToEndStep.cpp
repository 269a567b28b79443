#include "ContactEditorEndToEndStep.h"

#include "Contact.h"
#include "EditContactFrm.h"
#include "EndToEndRun.h"
#include "NoteDBControls.h"
#include "Options.h"
#include "XoDataGateway.h"
#include "qvConnection.h"
#include "qvDateEdit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>

namespace {

// The first stored contact of the fixture file; NullID when there is none.
int32_t FirstContactID()
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    if (!conn)
        return NullID;
    IDataSetSourcePtr rows = conn->ExecuteReader(
        QStringLiteral("SELECT FIRST 1 C_ID FROM %1 WHERE C_DeletedFlag = %2 ORDER BY C_ID")
            .arg(TContact::ClassType()->GetActualTableName(), conn->BoolToSQL(false)));
    TDataSet* set = rows->DataSet();
    set->First();
    return set->Eof() ? NullID : set->FieldByName(QStringLiteral("C_ID")).AsInteger();
}

TEditContactForm* OpenContact(int32_t AID)
{
    return dynamic_cast<TEditContactForm*>(
        TEditInfoBaseFrm::ExecuteForEdit(nullptr, TContact::InfoClass(), AID, NullID));
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

enum class TContactPage { General, Photos, Details };

// Opens the first contact with names entered as AKind, shows the General
// page (or the Photos page with a picture added, or the Details page with a
// birthday) and captures it as AName; nothing is saved.
void CaptureContactEditor(TEndToEndRun& ARun, const QString& AName, TEnterContactNameKind AKind, TContactPage APage)
{
    const bool APhotos = APage == TContactPage::Photos;
    const int32_t id = FirstContactID();
    if (id == NullID)
        return;
    TOptions* options = TOptions::Sole();
    const TEnterContactNameKind kind = options->EnterContactNameKind();
    options->SetEnterContactNameKind(AKind);
    TEditContactForm* form = OpenContact(id);
    if (form) {
        form->LayoutNameFields();
        form->pcMain->setCurrentWidget(form->tsGeneral);
        QString picture;
        if (APhotos) {
            picture = QDir::temp().filePath(QStringLiteral("e2e-contact-photo.png"));
            QImage image(180, 120, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, 180, 120);
            gradient.setColorAt(0, QColor(40, 110, 200));
            gradient.setColorAt(1, QColor(240, 200, 60));
            painter.fillRect(image.rect(), gradient);
            painter.setPen(Qt::white);
            painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Photo"));
            painter.end();
            image.save(picture);
            form->pcMain->setCurrentWidget(form->tsPhotos);
            form->AddPhotoFile(picture);
            form->edtPhotoComment->setText(QStringLiteral("At the office"));
        }
        if (APage == TContactPage::Details) {
            form->edtBirthday->SetDate(QDate(1899, 12, 30).daysTo(QDate(1984, 5, 17)));
            form->cbRemindBirthday->setChecked(true);
        }
        Settle();
        // the window's own start-up (focusing its first box) has run: show the page again
        form->pcMain->setCurrentWidget(APhotos                            ? form->tsPhotos
                                       : APage == TContactPage::Details ? form->tsDetails
                                                                          : form->tsGeneral);
        Settle();
        ARun.Capture(form, AName);
        if (!picture.isEmpty())
            QFile::remove(picture);
        form->Close();
        Settle();
    }
    options->SetEnterContactNameKind(kind);
}

} // namespace

void RegisterContactEditorEndToEndSteps()
{
    // The General page with the name typed in parts and as one full name,
    // then the Photos page with a picture added.
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorPartialName"), [](TEndToEndRun& ARun) {
        CaptureContactEditor(ARun, QStringLiteral("ContactEditorPartialName"),
                             TEnterContactNameKind::ecnkEnterPartialName, TContactPage::General);
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorFullName"), [](TEndToEndRun& ARun) {
        CaptureContactEditor(ARun, QStringLiteral("ContactEditorFullName"), TEnterContactNameKind::ecnkEnterFullName,
                             TContactPage::General);
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorPhotos"), [](TEndToEndRun& ARun) {
        CaptureContactEditor(ARun, QStringLiteral("ContactEditorPhotos"), TEnterContactNameKind::ecnkEnterPartialName,
                             TContactPage::Photos);
    });
    // The Details page with a birthday and its reminder.
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorDetails"), [](TEndToEndRun& ARun) {
        CaptureContactEditor(ARun, QStringLiteral("ContactEditorDetails"), TEnterContactNameKind::ecnkEnterPartialName,
                             TContactPage::Details);
    });
}
