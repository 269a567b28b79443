/*
 * Presents the current row of a data holder as one domain object that is made anew whenever the
 * holder is replaced. A filter change stores the texts first, then hands their combination to the
 * data set between the two change hooks, and a bookmark taken beforehand brings the cursor back to
 * its row. Saved states and saved bookmarks lie on two separate stacks, so restores must come in
 * the reverse order of their backups. The data set pointer is taken from the holder, which must
 * therefore be kept as long as the pointer is used.
 */
#include "qvDomainDataSet.h"

#include "qvErrorReport.h"

// ---- Freeing -----------------------------------------------------------------------------------

void TDomainDataSetDeleter::operator()(TDomainDataSet* ADataSet) const
{
    TDomainDataSet::Free(ADataSet);
}

void TDomainDataSet::Free(TDomainDataSet* ADataSet)
{
    if (!ADataSet)
        return;
    // Deleted on every way out, also when BeforeDestruction raises.
    const auto destroy = [](TDomainDataSet* AOwned) { delete AOwned; };
    const std::unique_ptr<TDomainDataSet, decltype(destroy)> owned(ADataSet, destroy);
    if (!ADataSet->FDestructionBegun) {
        ADataSet->FDestructionBegun = true;
        // The virtual call still reaches a descendant's override here; made from the base
        // destructor it would reach only the empty body of this class.
        ADataSet->BeforeDestruction();
    }
}

// ---- Construction ------------------------------------------------------------------------------

TDomainDataSet::TDomainDataSet(const IDataSetSourcePtr& ADataSetSource, TDomainClass ADomainClass, bool AReadOnly)
    : FReadOnly(AReadOnly), FDomainClass(ADomainClass)
{
    if (!ADomainClass)
        throw EArgumentException(QStringLiteral("A domain data set needs a domain class"));
    TDomainDataSet::SetDataSetSource(ADataSetSource);
}

// Members go in reverse order of declaration, so without the reset FDataSetSource would be
// released before FDomainObject.
TDomainDataSet::~TDomainDataSet()
{
    // The object lets go of the holder's handlers before the holder may go.
    FDomainObject.reset();
}

void TDomainDataSet::BeforeDestruction() {}

void TDomainDataSet::SetDataSetSource(const IDataSetSourcePtr& ADataSetSource)
{
    // Checked before anything is changed, so a refused holder leaves the present object and holder
    // in place.
    if (!ADataSetSource || !ADataSetSource->DataSet())
        throw EArgumentException(QStringLiteral("A domain data set needs a data holder with a data set"));
    // The old object goes first, because the assignment below may release the last reference to
    // the holder it reads.
    FDomainObject.reset();
    FDataSetSource = ADataSetSource;
    FDataSet = ADataSetSource->DataSet();
    FDomainObject = FDomainClass->Create(FDataSetSource, false, false, true, FReadOnly);
}

void TDomainDataSet::EnableDataSetEvents(bool /*AEnable*/) {}

void TDomainDataSet::BeforeFilterChange() {}

void TDomainDataSet::AfterFilterChange() {}

TDataSet* TDomainDataSet::RowOf(TDomainObject* AObject)
{
    // Called for its effect only: it brings a shared holder back to the object's row before the
    // data set is handed out.
    AObject->Key();
    return AObject->DataHolder()->DataSet();
}

void TDomainDataSet::ResetOtherInfoOf(TDomainObject* AObject)
{
    AObject->ResetOtherInfo();
}

int32_t TDomainDataSet::CurrentKey() const
{
    const TField& key = FDataSet->FieldByName(FDomainClass->GetKeyFieldName());
    return key.IsNull() ? NullID : key.AsInteger();
}

// ---- Searching ---------------------------------------------------------------------------------

bool TDomainDataSet::FindRecord(bool (TDataSet::*AFind)())
{
    try {
        if (FDataSet->Bof())
            FDataSet->First();
        else if (FDataSet->Eof())
            FDataSet->Last();
        // The search starts from a real row after the step above. When both ends are reported, as
        // on an empty set, only First has run.
        return (FDataSet->*AFind)();
    } catch (...) {
        ReportHandledError(QStringLiteral("searching the rows of %1").arg(FDomainClass->ClassName()));
        // False means either no match or a failed search; only the report tells them apart.
        return false;
    }
}

bool TDomainDataSet::FindFirst()
{
    return FindRecord(&TDataSet::FindFirst);
}

bool TDomainDataSet::FindLast()
{
    return FindRecord(&TDataSet::FindLast);
}

bool TDomainDataSet::FindNext()
{
    return FindRecord(&TDataSet::FindNext);
}

bool TDomainDataSet::FindPrior()
{
    return FindRecord(&TDataSet::FindPrior);
}

bool TDomainDataSet::LocateKey(int32_t AKey)
{
    // An empty set is at both ends at once, so the key is not read there and the locate decides.
    if (!FDataSet->Bof() && !FDataSet->Eof() && CurrentKey() == AKey)
        return true;
    return FDataSet->Locate(FDomainClass->GetKeyFieldName(), AKey);
}

bool TDomainDataSet::LocateObj(TDomainObject* AObject)
{
    return LocateKey(AObject->Key());
}

bool TDomainDataSet::FindKey(int32_t AKey)
{
    // Made before the bookmark guard and so destroyed after it: the cursor's way back is hidden
    // from the controls too.
    TDataSetControlsGuard quiet(FDataSet);
    // The cursor goes back also when the search failed; the search's error is
    // the one the caller gets.
    const TBookmarkKept kept(*this, "putting the cursor back after a failed search");
    return LocateKey(AKey);
}

bool TDomainDataSet::FindObj(TDomainObject* AObject)
{
    return FindKey(AObject->Key());
}

// ---- Filtering ---------------------------------------------------------------------------------

void TDomainDataSet::SetBaseFilter(const QString& AValue)
{
    const QString oldBase = FBaseFilter;
    const QString oldFilter = FFilter;
    // The old texts are declared before the guard, so they still exist when it puts them back.
    const TUndoOnError restored(
        [this, &oldBase, &oldFilter] {
            FBaseFilter = oldBase;
            FFilter = oldFilter;
        },
        "putting back the filter of a record list");
    FBaseFilter = AValue.trimmed();
    FFilter.clear();
    ApplyFilter();
}

void TDomainDataSet::SetFilter(const QString& AValue)
{
    const QString old = FFilter;
    const TUndoOnError restored([this, &old] { FFilter = old; }, "putting back the filter of a record list");
    FFilter = AValue.trimmed();
    ApplyFilter();
}

QString TDomainDataSet::CombinedFilter() const
{
    // The brackets keep an OR inside its own part: "A=1 OR B=2" with "C=3" gives "(A=1 OR B=2) AND
    // (C=3)", where a bare AND would bind to B=2 alone.
    if (!FBaseFilter.isEmpty() && !FFilter.isEmpty())
        return QStringLiteral("(") + FBaseFilter + QStringLiteral(") AND (") + FFilter + QStringLiteral(")");
    return FBaseFilter.isEmpty() ? FFilter : FBaseFilter;
}

void TDomainDataSet::ApplyFilter()
{
    // Runs before the data set is touched, so a refusal raised here leaves its filter as it was.
    BeforeFilterChange();
    const QString text = CombinedFilter();
    {
        TDataSetControlsGuard quiet(FDataSet);
        // Taken before the filter changes, since filtering can move the cursor. The inner block
        // ends before AfterFilterChange, which thus runs with this guard released.
        const TBookmark bookmark = FDataSet->GetBookmark();
        FDataSet->SetFilter(text);
        FDataSet->SetFiltered(!text.trimmed().isEmpty());
        GotoValidBookmark(bookmark);
    }
    AfterFilterChange();
}

void TDomainDataSet::SetFiltered(bool AValue)
{
    if (AValue == FDataSet->Filtered())
        return;
    BeforeFilterChange();
    {
        TDataSetControlsGuard quiet(FDataSet);
        const TBookmark bookmark = FDataSet->GetBookmark();
        FDataSet->SetFiltered(AValue);
        GotoValidBookmark(bookmark);
    }
    AfterFilterChange();
}

void TDomainDataSet::SetFilterOptions(TFilterOptions AValue)
{
    BeforeFilterChange();
    FDataSet->SetFilterOptions(AValue);
    AfterFilterChange();
}

// ---- Saved states ------------------------------------------------------------------------------

void TDomainDataSet::GotoValidBookmark(const TBookmark& ABookmark, int ARecNoHint)
{
    if (ABookmark.IsNull() || !FDataSet->BookmarkValid(ABookmark) || FDataSet->GetBookmark() == ABookmark)
        return;
    // The hint is only a guess, proved by comparing bookmarks. The default 0 skips it, and so does
    // a hint of 12 in a set of 10 rows.
    if (ARecNoHint > 0 && ARecNoHint <= FDataSet->RecordCount()) {
        FDataSet->SetRecNo(ARecNoHint);
        if (FDataSet->GetBookmark() == ABookmark)
            return;
    }
    FDataSet->GotoBookmark(ABookmark);
}

void TDomainDataSet::BackupState()
{
    auto state = std::make_unique<TDomainDataSetState>();
    state->SetBookmark(FDataSet->GetBookmark());
    state->SetBaseFilter(FBaseFilter);
    state->SetFilter(FFilter);
    state->SetFiltered(FDataSet->Filtered());
    state->SetFilterOptions(FDataSet->FilterOptions());
    FStates.push_back(std::move(state));
}

void TDomainDataSet::RestoreState()
{
    if (FStates.empty())
        return;
    // Taken off the stack before anything is put back, so a state is used once even when restoring
    // it raises.
    std::unique_ptr<TDomainDataSetState> state = std::move(FStates.back());
    FStates.pop_back();
    TDataSetControlsGuard quiet(FDataSet);
    FBaseFilter = state->BaseFilter();
    FFilter = state->Filter();
    FDataSet->SetFilter(CombinedFilter());
    FDataSet->SetFilterOptions(state->FilterOptions());
    FDataSet->SetFiltered(state->Filtered());
    // Comes last, because the saved row may be hidden until the saved filter is in force again.
    GotoValidBookmark(state->Bookmark());
}

void TDomainDataSet::BackupBookmark()
{
    FBookmarks.push_back(FDataSet->GetBookmark());
}

void TDomainDataSet::RestoreBookmark()
{
    if (FBookmarks.empty())
        return;
    const TBookmark bookmark = FBookmarks.back();
    FBookmarks.pop_back();
    GotoValidBookmark(bookmark);
}
