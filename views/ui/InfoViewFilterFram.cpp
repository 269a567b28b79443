/*
 * Keeps a record list's quick filter in step with three things: its controls, its SQL condition
 * and its stored XML. InitializeFilter makes the change-event manager, then the filter object,
 * then loads the controls from the filter; the other methods rely on that having run.
 * SetFilterInfo checks stored text before it touches the filter, and FilterChanged passes the
 * resulting SQL to the handler. A map shared by the static methods finds the frame maker for a
 * record class name.
 */
#include "InfoViewFilterFram.h"

#include "StateKeepers.h"
#include "qvEventManager.h"
#include "qvXmlSerializer.h"

#include <QDomDocument>
#include <QMap>
#include <QMetaEnum>
#include <QMetaProperty>

namespace {

// The map is a local static, built on first use, so a registration that runs during start-up finds
// it constructed whatever the order of the source files. The second static makes KeepState run
// once, after the map exists.
QMap<QString, TInfoViewFilterFrameClass>& Registry()
{
    static QMap<QString, TInfoViewFilterFrameClass> registry;
    [[maybe_unused]] static const bool kept = KeepState(registry);
    return registry;
}

// An enumeration attribute must name one of its values.
bool EnumAttributesReadable(const QObject& AFilter, const QDomElement& ARoot)
{
    // The meta object is that of the filter's actual class, so the properties of descendants are
    // checked too.
    const QMetaObject* meta = AFilter.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        // An attribute that is missing is no error: the text may hold settings for some of the
        // properties only.
        if (!prop.isEnumType() || !ARoot.hasAttribute(QString::fromLatin1(prop.name())))
            continue;
        bool ok = false;
        const QString text = ARoot.attribute(QString::fromLatin1(prop.name())).trimmed();
        // Enumerations are expected as numbers, so a value's name is refused. Reading 64 bits
        // keeps a number such as 4294967296 visible to the range test below; cut to 32 bits it
        // would become 0 and might match a real value.
        const qlonglong value = text.toLongLong(&ok);
        if (!ok)
            return false;
        const QMetaEnum enumerator = prop.enumerator();
        if (prop.isFlagType()) {
            // A flag value may combine several keys, so it is tested against the union of them.
            // With keys 1, 2 and 4 the union is 7: 5 passes, while 8 leaves a bit over and is
            // refused. The unsigned cast stops a key with the top bit set from filling the upper
            // 32 bits.
            qlonglong known = 0;
            for (int k = 0; k < enumerator.keyCount(); ++k)
                known |= static_cast<uint32_t>(enumerator.value(k));
            if ((value & ~known) != 0)
                return false;
        } else if (value < INT_MIN || value > INT_MAX || !enumerator.valueToKey(static_cast<int>(value))) {
            return false;
        }
    }
    return true;
}

} // namespace

TInfoViewFilterFrame::TInfoViewFilterFrame(QWidget* AOwner) : TqvBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("InfoViewFilterFrame"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFrameShape(QFrame::NoFrame);
}

// Defined here because the header only declares TOnChangedEventManager, and unique_ptr needs the
// complete type to delete it.
TInfoViewFilterFrame::~TInfoViewFilterFrame() = default;

void TInfoViewFilterFrame::InitializeFilter()
{
    FOnChangedEventManager = std::make_unique<TOnChangedEventManager>();
    InitOnChangedEventManager(*FOnChangedEventManager);
    FInfoViewFilter = CreateInfoViewFilter();
    {
        // Setting the controls would otherwise be reported as a change made by the user.
        TOnChangedEventManager::TSuspension off(*FOnChangedEventManager);
        UpdateCtrlsFromFilter();
    }
}

void TInfoViewFilterFrame::RegisterInfoViewFilterFrame(TInfoClass AInfoClass,
                                                       const TInfoViewFilterFrameClass& AFrameClass)
{
    // A null record class is ignored, as it has no name to register under.
    if (AInfoClass)
        RegisterInfoViewFilterFrame(AInfoClass->ClassName(), AFrameClass);
}

void TInfoViewFilterFrame::RegisterInfoViewFilterFrame(const QString& AInfoClassName,
                                                       const TInfoViewFilterFrameClass& AFrameClass)
{
    Registry().insert(AInfoClassName, AFrameClass);
}

TInfoViewFilterFrameClass TInfoViewFilterFrame::GetInfoViewFilterFrameClass(TInfoClass AInfoClass)
{
    return AInfoClass ? GetInfoViewFilterFrameClass(AInfoClass->ClassName()) : TInfoViewFilterFrameClass();
}

TInfoViewFilterFrameClass TInfoViewFilterFrame::GetInfoViewFilterFrameClass(const QString& AInfoClassName)
{
    // An unknown name gives an empty function, which throws when called, so callers must test the
    // result first.
    return Registry().value(AInfoClassName);
}

void TInfoViewFilterFrame::UnRegisterInfoViewFilterFrame(const QString& AInfoClassName)
{
    Registry().remove(AInfoClassName);
}

void TInfoViewFilterFrame::InitOnChangedEventManager(TOnChangedEventManager&) {}

void TInfoViewFilterFrame::GetFilterAsSQL(QString& ASQL) const
{
    if (FInfoViewFilter)
        FInfoViewFilter->GetAsSQL(ASQL);
    else
        ASQL.clear();
}

QString TInfoViewFilterFrame::GetFilterAsSQL() const
{
    QString sql;
    GetFilterAsSQL(sql);
    return sql;
}

void TInfoViewFilterFrame::GetFilterInfo(QString& AXml) const
{
    AXml = FInfoViewFilter ? TXmlSerializer::Serialize(FInfoViewFilter.get()) : QString();
}

QString TInfoViewFilterFrame::GetFilterInfo() const
{
    QString xml;
    GetFilterInfo(xml);
    return xml;
}

bool TInfoViewFilterFrame::IsReadableFilterInfo(const QString& AXml) const
{
    // The filter object is needed even for a mere check, because its properties supply the
    // permitted enumeration values.
    if (!FInfoViewFilter || AXml.trimmed().isEmpty())
        return false;
    QDomDocument doc;
    if (!TXmlSerializer::ParseDocument(AXml.toUtf8(), doc))
        return false;
    const QDomElement root = doc.documentElement();
    return !root.isNull() && EnumAttributesReadable(*FInfoViewFilter, root);
}

void TInfoViewFilterFrame::SetFilterInfo(const QString& AXml)
{
    // The whole text is checked before reading starts, so a bad enumeration value cannot leave the
    // filter half changed.
    if (IsReadableFilterInfo(AXml))
        TXmlSerializer::Deserialize(FInfoViewFilter.get(), AXml);
    TOnChangedEventManager::TSuspension off(*FOnChangedEventManager);
    UpdateCtrlsFromFilter();
}

void TInfoViewFilterFrame::FilterChanged()
{
    if (FOnFilterChanged)
        FOnFilterChanged(GetFilterAsSQL());
}

#include "moc_InfoViewFilterFram.cpp"
