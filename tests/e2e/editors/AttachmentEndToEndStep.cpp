/*
 * Shows several attachment controls and a face picker in one window over a single in-memory
 * record, and registers the end-to-end step that captures it. The constructor fills and posts the
 * record first, then connects two strips and the event and task frame to the same data source, so
 * one memo text feeds all three. The step creates the window, shows it, lets Qt handle pending
 * events, captures it and destroys it.
 */
#include "AttachmentEndToEndStep.h"

#include "EndToEndRun.h"
#include "EventTaskAttachmentFram.h"
#include "MemDataSet.h"
#include "qvDBAttachmentsEdit.h"
#include "qvImagePicker.h"
#include "qvImagesFrm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

class TAttachmentStripHost : public QWidget {
public:
    TAttachmentStripHost() : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QStringLiteral("AttachmentStripHost"));
        setWindowTitle(QStringLiteral("Attachments"));
        FSet.FieldDefs().Add(TqvDBAttachmentsEdit::DefaultDataField(), TFieldType::ftMemo);
        FSet.CreateDataSet();
        FSet.Append();
        // The five files are lines parted by CRLF, some bare names and some full paths. The
        // closing "?Keys=" line holds five numbers, as many as there are file lines; keep the two
        // in step when adding a file.
        FSet.FieldByName(TqvDBAttachmentsEdit::DefaultDataField())
            .SetAsString(QStringLiteral("Budget 2027.ods\r\n/home/user/Documents/Contract.pdf\r\n"
                                        "/home/user/Pictures/Team photo.jpg\r\nMeeting notes.txt\r\n"
                                        "/home/user/Music/Jingle.ogg\r\n?Keys=101,0,-1,102,0\r\n"));
        FSet.Post();

        // A TqvImagesForm is made only when none exists yet, otherwise FImages stays null. The
        // picker below dereferences Instance(), so this must come before it.
        if (!TqvImagesForm::Instance())
            FImages = new TqvImagesForm(this);

        auto* layout = new QGridLayout(this);
        auto caption = [this](const QString& AText) {
            auto* label = new QLabel(AText, this);
            // remove() changes a string in place, hence the copy of AText: "Large icons" gives
            // "lblLargeicons".
            label->setObjectName(QStringLiteral("lbl") + QString(AText).remove(QLatin1Char(' ')));
            return label;
        };
        FIcons = new TqvDBAttachmentsEdit(this);
        FIcons->setObjectName(QStringLiteral("aeIcons"));
        FIcons->SetViewStyle(TViewStyle::vsIcon);
        FIcons->SetDataSource(&FSource);
        FList = new TqvDBAttachmentsEdit(this);
        FList->setObjectName(QStringLiteral("aeList"));
        FList->SetViewStyle(TViewStyle::vsList);
        FList->SetDataSource(&FSource);
        FFrame = TqvBaseFrame::Create<TEventTaskAttachmentFrame>(this);
        FFrame->Initialize(&FSource);
        FPicker = new TqvImagePicker(this);
        FPicker->setObjectName(QStringLiteral("ImagePicker"));
        FPicker->SetImages(TqvImagesForm::Instance()->ilFace());
        FPicker->SetSelImageIndex(13);

        layout->addWidget(caption(QStringLiteral("Large icons")), 0, 0);
        layout->addWidget(caption(QStringLiteral("List")), 0, 1);
        layout->addWidget(FIcons, 1, 0);
        layout->addWidget(FList, 1, 1);
        layout->addWidget(caption(QStringLiteral("Event attachments")), 2, 0, 1, 2);
        layout->addWidget(FFrame, 3, 0, 1, 2);
        layout->addWidget(caption(QStringLiteral("Faces")), 4, 0, 1, 2);
        layout->addWidget(FPicker, 5, 0, 1, 2, Qt::AlignLeft);
        // Spare height goes to the strips and the frame; the caption rows and the picker get no
        // stretch.
        layout->setRowStretch(1, 1);
        layout->setRowStretch(3, 1);
        resize(640, 640);

        FIcons->SetSelectedIndexes({1});
        FList->SetSelectedIndexes({2});
        FFrame->aeAttachment()->SetSelectedIndexes({0});
    }

private:
    TMemDataSet FSet;
    // Members are built in declaration order, so FSet must stay above FSource, which takes its
    // address.
    TDataSource FSource{&FSet};
    TqvImagesForm* FImages = nullptr;
    TqvDBAttachmentsEdit* FIcons;
    TqvDBAttachmentsEdit* FList;
    TEventTaskAttachmentFrame* FFrame;
    TqvImagePicker* FPicker;
};

} // namespace

QWidget* CreateAttachmentStripHost()
{
    return new TAttachmentStripHost();
}

void RegisterAttachmentEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("AttachmentStrip"), [](TEndToEndRun& ARun) {
        // The window has no parent, so this pointer destroys it when the step ends, after the
        // capture.
        std::unique_ptr<QWidget> host(CreateAttachmentStripHost());
        host->show();
        QCoreApplication::processEvents();
        ARun.Capture(host.get(), QStringLiteral("AttachmentStrip"));
    });
}
