/*
 * Holds the per-sub-type factories of the options pages and the checks the pages share. Factories
 * are stored in one array indexed by the sub type's ordinal, which registration fills and
 * CreateOptionsFrame reads, so a page class has to be registered before the dialog asks for it. A
 * page whose CheckData finds a bad value calls FailCheck, which ends in EAbort and so stops the
 * caller's check or save.
 */
#include "OptionsBaseFram.h"

#include "Exception.h"
#include "FileOptions.h"
#include "ImagesStore.h"
#include "StateKeepers.h"
#include "XoDBFileBase.h"
#include "qvMsgBoxUtils.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

using TFactories = std::array<TOptionsFrameFactory, OptionsSubTypeCount>;

TFactories& Factories()
{
    // The initialiser of the second static calls KeepState once, on the first call, when the array
    // already exists.
    static TFactories factories;
    [[maybe_unused]] static const bool kept = KeepState(factories);
    return factories;
}

} // namespace

const std::array<TOptionsSubType, OptionsSubTypeCount>& AllOptionsSubTypes()
{
    // The cast relies on enumerators that run from 0 without gaps: index 2 gives ostToday, index
    // 11 ostNetworkEdition.
    static const std::array<TOptionsSubType, OptionsSubTypeCount> all = [] {
        std::array<TOptionsSubType, OptionsSubTypeCount> result{};
        for (int i = 0; i < OptionsSubTypeCount; ++i)
            result[static_cast<size_t>(i)] = static_cast<TOptionsSubType>(i);
        return result;
    }();
    return all;
}

// ----- TOptionsBaseFrame

TOptionsBaseFrame::TOptionsBaseFrame(QWidget* AOwner) : TqvBaseFrame(AOwner) {}

TOptionsBaseFrame::~TOptionsBaseFrame() = default;

int TOptionsBaseFrame::GetImageIndex()
{
    return TImagesStore::ImageIndexOfOptionsSubType();
}

void TOptionsBaseFrame::CheckData(const TShowOptionsFrameProc& AShowOptionsFrameProc)
{
    Q_UNUSED(AShowOptionsFrameProc);
}

bool TOptionsBaseFrame::FileOptionsAvailable()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!dbFile || !dbFile->Active())
        return false;
    TFileOptions* fileOptions = TFileOptions::Sole(false);
    return fileOptions && fileOptions->Loaded();
}

TGeneralFileOptions* TOptionsBaseFrame::GeneralFileOptions()
{
    // The test comes first, so Sole() is reached only when the file options are there and loaded.
    return FileOptionsAvailable() ? TFileOptions::Sole()->GeneralFileOptionsObj() : nullptr;
}

void TOptionsBaseFrame::FailCheck(const TShowOptionsFrameProc& AShowOptionsFrameProc, const QString& AMessage,
                                  QWidget* AControl)
{
    // The page comes to the front before the message and the focus, so that the user sees the
    // control in question.
    if (AShowOptionsFrameProc)
        AShowOptionsFrameProc(this);
    TMsgBoxUtils::ShowInfo(AMessage, window());
    if (AControl) {
        AControl->setFocus(Qt::OtherFocusReason);
        if (auto* combo = qobject_cast<QComboBox*>(AControl)) {
            // A combo box that is not editable has no line edit and only gets the focus.
            if (combo->lineEdit())
                combo->lineEdit()->selectAll();
        } else if (auto* edit = qobject_cast<QLineEdit*>(AControl)) {
            edit->selectAll();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(AControl)) {
            spin->selectAll();
        }
    }
    // The text is empty because the user has been told already; the dialog catches EAbort and
    // stays open.
    throw EAbort(QString());
}

// ----- TOptionsFrameRegistry

void TOptionsFrameRegistry::RegisterOptionsFrame(TOptionsSubType ASubType, TOptionsFrameFactory AFactory)
{
    Factories()[static_cast<size_t>(ASubType)] = std::move(AFactory);
}

bool TOptionsFrameRegistry::IsRegistered(TOptionsSubType ASubType)
{
    return static_cast<bool>(Factories()[static_cast<size_t>(ASubType)]);
}

TOptionsBaseFrame* TOptionsFrameRegistry::CreateOptionsFrame(TOptionsSubType ASubType, QWidget* AOwner)
{
    const TOptionsFrameFactory& factory = Factories()[static_cast<size_t>(ASubType)];
    return factory ? factory(AOwner) : nullptr;
}

#include "moc_OptionsBaseFram.cpp"
