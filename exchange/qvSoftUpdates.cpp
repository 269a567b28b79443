/*
 * Downloads the text of a version record, decodes it and parses it into a read-only object that
 * can tell whether a newer build exists. The constructor of TLatestSoftVerInfo first fills a map
 * from the key lines and then reads its numbers and date back through Value, so the map has to be
 * complete by then. A failed download and an unusable record raise the same exception, so a caller
 * cannot tell them apart by its type.
 */
#include "qvSoftUpdates.h"

#include "qvCheckForSoftUpdates.h"
#include "AnsiCodePage.h"
#include "qvMultiLang.h"
#include "qvOnlineFetch.h"
#include "qvTypes.h"
#include "qvUtils.h"
#include "qvVersionInfo.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Whatever toInt rejects, a number too large for int included, counts as 0: " 7 " gives 7, "7a"
// gives 0.
int IntegerOf(const QString& AText)
{
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// "yyyymmdd" by position; the null date when a part is no number or the date
// does not exist.
TDateTime DateOf(const QString& AText)
{
    const QString text = AText.trimmed();
    if (text.size() < 8)
        return NullDateTime;
    // QDate knows no year, month or day 0, so a part that IntegerOf turned into 0 spoils the date:
    // "2024xx15" becomes (2024, 0, 15) and gives the null date.
    const QDate date(IntegerOf(text.mid(0, 4)), IntegerOf(text.mid(4, 2)), IntegerOf(text.mid(6, 2)));
    return date.isValid() ? QDateToDateTime(date) : NullDateTime;
}

} // namespace

ECannotGetLatestSoftVerInfoException::ECannotGetLatestSoftVerInfoException()
    : Exception(TqvRSStore::Sole()->GetSoftUpdatesInfoFailure())
{
}

TLatestSoftVerInfo::TLatestSoftVerInfo(const QString& AText)
{
    // The key lines end at the first line that is blank; the rest, from the
    // line after it, are the notes as they are.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    qsizetype position = 0;
    while (position <= AText.size()) {
        const QRegularExpressionMatch match = lineBreak.match(AText, position);
        const qsizetype lineEnd = match.hasMatch() ? match.capturedStart() : AText.size();
        const QString line = AText.mid(position, lineEnd - position);
        // Without a further break the position moves past the end and stops the loop: "A=1" has
        // size 3 and next becomes 4. After a final break next equals the size, and one more round
        // sees an empty line.
        const qsizetype next = match.hasMatch() ? match.capturedEnd() : AText.size() + 1;
        if (line.trimmed().isEmpty()) {
            if (!match.hasMatch())
                break; // the end of the text
            FReleaseNotes = AText.mid(next);
            break;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0) {
            const QString key = line.left(equals).trimmed().toLower();
            // The first line with a key wins over later ones. Only the first equals sign splits,
            // so "A=b=1" stores "b=1"; blanks in the value are kept.
            if (!key.isEmpty() && !FValues.contains(key))
                FValues.insert(key, line.mid(equals + 1));
        }
        position = next;
    }

    FMajorVer = IntegerOf(Value(QStringLiteral("MajorVer")));
    FMinorVer = IntegerOf(Value(QStringLiteral("MinorVer")));
    FReleaseVer = IntegerOf(Value(QStringLiteral("ReleaseVer")));
    FBuildVer = IntegerOf(Value(QStringLiteral("BuildVer")));
    FReleaseDate = DateOf(Value(QStringLiteral("ReleaseDate")));
    if (FMajorVer <= 0 || FReleaseDate == NullDateTime)
        throw ECannotGetLatestSoftVerInfoException();

    // Asked only after the check above, because the valid date selects the extra notes.
    if (ICheckForUpdatesOptions* options = CheckForUpdatesOptions()) {
        const QString extra = options->GetExtraReleaseNotes(FReleaseDate);
        if (!extra.isEmpty())
            FReleaseNotes = extra + QStringLiteral("\r\n\r\n") + FReleaseNotes;
    }
}

QString TLatestSoftVerInfo::Value(const QString& AKey) const
{
    return FValues.value(AKey.trimmed().toLower());
}

bool TLatestSoftVerInfo::HasNewVersion() const
{
    return FBuildVer > CurrentBuildVer();
}

QString TLatestSoftVerInfo::FormattedVersion() const
{
    return TqvUtils::FormatVersion(FMajorVer, FMinorVer, FReleaseVer, FBuildVer);
}

int TLatestSoftVerInfo::CurrentBuildVer()
{
    return TqvVersionInfo().FileBuildVer();
}

TLatestSoftVerInfoPtr TCheckForSoftUpdates::GetLatestSoftVerInfo(const QString& AURL,
                                                                  const std::function<bool()>& ACancelled)
{
    QByteArray body;
    if (!TOnlineFetch::Get(AURL, body, ACancelled))
        throw ECannotGetLatestSoftVerInfoException();
    return std::make_shared<const TLatestSoftVerInfo>(TAnsiCodePage::DecodeText(body));
}
