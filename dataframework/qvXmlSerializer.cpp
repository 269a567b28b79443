#include "qvXmlSerializer.h"

#include "FormatSettings.h"
#include "qvTypInfo.h"

#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

const QString IsListItemAttr = QStringLiteral("IsListItem");

// Characters that XML 1.0 does not allow in a document. A text holding one would
// make the whole document unreadable, so they are left out when writing.
bool IsXmlChar(char32_t ACode)
{
    return ACode == 0x9 || ACode == 0xA || ACode == 0xD || (ACode >= 0x20 && ACode <= 0xD7FF) ||
           (ACode >= 0xE000 && ACode <= 0xFFFD) || (ACode >= 0x10000 && ACode <= 0x10FFFF);
}

QString XmlSafeText(const QString& AText)
{
    bool clean = true;
    for (QChar c : AText) {
        if (c.unicode() < 0x20 && c.unicode() != 0x9 && c.unicode() != 0xA && c.unicode() != 0xD) {
            clean = false;
            break;
        }
        if (c.isSurrogate() || c.unicode() >= 0xFFFE) {
            clean = false;
            break;
        }
    }
    if (clean)
        return AText;
    QString result;
    result.reserve(AText.size());
    const auto codes = AText.toUcs4();
    for (char32_t code : codes) {
        if (IsXmlChar(code))
            result.append(QString::fromUcs4(&code, 1));
    }
    return result;
}

// Floats are written with "." whatever the user's locale, in the shortest form
// that reads back to the same value.
QString FloatToXml(double AValue)
{
    const double magnitude = std::fabs(AValue);
    if (AValue == 0 || (magnitude >= 1e-5 && magnitude < 1e15))
        return QString::number(AValue, 'f', QLocale::FloatingPointShortest);
    return QString::number(AValue, 'g', QLocale::FloatingPointShortest);
}

// Reads what FloatToXml wrote, and also texts written with the user's decimal
// separator or with a single "," as decimal separator.
bool XmlToFloat(const QString& AText, double& AValue)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = c.toDouble(text, &ok);
    if (!ok) {
        const QChar separator = FormatSettings().DecimalSeparator;
        QString repaired = text;
        if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
            repaired.replace(QLatin1Char(','), QLatin1Char('.'));
        else if (separator != QLatin1Char('.') && text.count(separator) == 1 && !text.contains(QLatin1Char('.')))
            repaired.replace(separator, QLatin1Char('.'));
        if (repaired != text)
            value = c.toDouble(repaired, &ok);
    }
    if (ok)
        AValue = value;
    return ok;
}

bool XmlToInt64(const QString& AText, int64_t& AValue)
{
    bool ok = false;
    const qlonglong value = AText.trimmed().toLongLong(&ok, 10);
    if (ok)
        AValue = value;
    return ok;
}

bool IsTrueText(const QString& AText)
{
    const QString text = AText.trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
           text == QLatin1String("-1");
}

// An element as the reader needs it: its name, its attributes and its child
// elements (text, comments and instructions are not kept).
struct TXmlNode {
    QString Name;
    struct TAttribute {
        QString Name;
        QString Value;
    };
    std::vector<TAttribute> Attributes;
    std::vector<TXmlNode> Children;

    // The value of the first attribute of that name; null when there is none.
    template <class TName> const QString* FindAttribute(const TName& AName) const
    {
        for (const TAttribute& attribute : Attributes)
            if (attribute.Name == AName)
                return &attribute.Value;
        return nullptr;
    }
    const TXmlNode* FirstChild(const QString& AName) const
    {
        for (const TXmlNode& child : Children)
            if (child.Name == AName)
                return &child;
        return nullptr;
    }
};

bool IsListItemElement(const TXmlNode& AElement)
{
    const QString* value = AElement.FindAttribute(IsListItemAttr);
    return value && IsTrueText(*value);
}

// The element tree of a DOM element.
void NodeOf(const QDomElement& AElement, TXmlNode& ANode)
{
    ANode.Name = AElement.tagName();
    const QDomNamedNodeMap attributes = AElement.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        ANode.Attributes.push_back({attribute.name(), attribute.value()});
    }
    for (QDomElement child = AElement.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        NodeOf(child, ANode.Children.emplace_back());
}

// Reads the most common object text at once: blanks, one element with plain
// attributes (values of printable characters below U+D800 without
// references, names of ASCII letters, digits, "_", "-" and "." that start
// with a letter or "_"), empty or closed by its end tag with only blanks
// between, and blanks. False, with ARoot untouched, for any other text, which
// the document reader reads: what this reader takes, the document reader
// takes the same way, and a name with a colon (where the document reader has
// rules of its own) is always left to it.
bool ParsePlainElement(const QString& AText, TXmlNode& ARoot)
{
    const QChar* p = AText.constData();
    const QChar* const end = p + AText.size();
    const auto isBlank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    const auto skipBlanks = [&] {
        while (p < end && isBlank(*p))
            ++p;
    };
    // Steps over the character when it comes next.
    const auto take = [&](char16_t AChar) {
        if (p == end || p->unicode() != AChar)
            return false;
        ++p;
        return true;
    };
    const auto isNameStart = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
    };
    const auto isNameChar = [&](QChar c) {
        const char16_t u = c.unicode();
        return isNameStart(c) || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.';
    };
    const auto readName = [&]() -> QStringView {
        const QChar* from = p;
        if (p == end || !isNameStart(*p))
            return {};
        while (p < end && isNameChar(*p))
            ++p;
        return QStringView(from, p);
    };

    skipBlanks();
    if (!take(u'<'))
        return false;
    const QStringView name = readName();
    if (name.isEmpty())
        return false;
    std::vector<TXmlNode::TAttribute> attributes;
    bool closed = false;
    for (;;) {
        const bool blank = p < end && isBlank(*p);
        skipBlanks();
        if (p == end)
            return false;
        if (take(u'/')) {
            if (!take(u'>'))
                return false;
            closed = true;
            break;
        }
        if (take(u'>'))
            break;
        if (!blank)
            return false;
        const QStringView attribute = readName();
        if (attribute.isEmpty())
            return false;
        skipBlanks();
        if (!take(u'='))
            return false;
        skipBlanks();
        if (p == end || (*p != QLatin1Char('"') && *p != QLatin1Char('\'')))
            return false;
        const QChar quote = *p++;
        const QChar* from = p;
        while (p < end && *p != quote) {
            const char16_t u = p->unicode();
            if (u == u'&' || u == u'<' || u < u' ' || u >= 0xD800)
                return false;
            ++p;
        }
        if (p == end)
            return false;
        for (const TXmlNode::TAttribute& other : attributes)
            if (other.Name == attribute)
                return false;
        attributes.push_back({attribute.toString(), QStringView(from, p).toString()});
        ++p;
    }
    if (!closed) {
        skipBlanks();
        if (!take(u'<') || !take(u'/') || readName() != name)
            return false;
        skipBlanks();
        if (!take(u'>'))
            return false;
    }
    skipBlanks();
    if (p != end)
        return false;
    ARoot.Name = name.toString();
    ARoot.Attributes = std::move(attributes);
    ARoot.Children.clear();
    return true;
}

// Reads the root element of a document into ARoot, namespaces not processed
// (names are read as written), as the DOM reads them. False for a document
// that is not well-formed. Objects are read often from short texts, so each
// thread keeps a reader for texts (bytes, whose encoding the reader finds
// out, get a reader of their own).
template <class TText> bool ParseTree(const TText& AText, TXmlNode& ARoot)
{
    if constexpr (std::is_same_v<TText, QString>) {
        if (ParsePlainElement(AText, ARoot))
            return true;
    }
    thread_local std::unique_ptr<QXmlStreamReader> kept;
    thread_local bool keptInUse = false;
    std::unique_ptr<QXmlStreamReader> own;
    QXmlStreamReader* reader;
    if (keptInUse || !std::is_same_v<TText, QString>) {
        own = std::make_unique<QXmlStreamReader>();
        reader = own.get();
    } else {
        if (!kept)
            kept = std::make_unique<QXmlStreamReader>();
        reader = kept.get();
        reader->clear();
        keptInUse = true;
    }
    struct TRelease {
        bool Kept;
        ~TRelease()
        {
            if (Kept)
                keptInUse = false;
        }
    } release{!own};
    reader->setNamespaceProcessing(false);
    reader->addData(AText);
    std::vector<TXmlNode*> open;
    bool haveRoot = false;
    while (!reader->atEnd()) {
        switch (reader->readNext()) {
        case QXmlStreamReader::StartElement: {
            TXmlNode* node;
            if (open.empty()) {
                if (haveRoot)
                    return false;
                haveRoot = true;
                node = &ARoot;
            } else {
                // an open element's list of children grows only while it is the last one open
                node = &open.back()->Children.emplace_back();
            }
            node->Name = reader->qualifiedName().toString();
            const QXmlStreamAttributes attributes = reader->attributes();
            node->Attributes.reserve(static_cast<size_t>(attributes.size()));
            for (const QXmlStreamAttribute& attribute : attributes)
                node->Attributes.push_back({attribute.qualifiedName().toString(), attribute.value().toString()});
            open.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        default:
            break;
        }
    }
    const bool ok = !reader->hasError() && haveRoot && open.empty();
    reader->clear();
    return ok;
}

ISerializableObjectList* AsList(QObject* AObj)
{
    return dynamic_cast<ISerializableObjectList*>(AObj);
}

QString RootName(QObject* AObj)
{
    return QString::fromLatin1(AObj->metaObject()->className());
}

// --- writing --------------------------------------------------------------------

// The attribute text of a property written as an attribute; false for the
// properties that are not (sub-objects and the kinds that are not written).
bool AttributeText(TPublishedPropItem& AItem, QString& AText)
{
    switch (AItem.TypeKind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
    case TTypeKind::tkWChar:
        AText = QString::number(AItem.GetAsOrd());
        return true;
    case TTypeKind::tkInt64:
        AText = QString::number(AItem.AsInt64());
        return true;
    case TTypeKind::tkFloat:
        AText = FloatToXml(AItem.AsFloat());
        return true;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
        AText = XmlSafeText(AItem.AsStr());
        return true;
    default:
        return false;
    }
}

// Where an object is written: a DOM element, or a stream writer whose current
// element is the object's.
class TXmlSink {
public:
    virtual ~TXmlSink() = default;
    virtual void Attribute(const QString& AName, const QString& AValue) = 0;
    // Starts a child element; the object is written into it before EndChild.
    virtual void BeginChild(const QString& AName) = 0;
    virtual void EndChild() = 0;
};

class TDomSink : public TXmlSink {
public:
    explicit TDomSink(QDomElement AElement) { FStack.push_back(AElement); }
    void Attribute(const QString& AName, const QString& AValue) override { FStack.back().setAttribute(AName, AValue); }
    void BeginChild(const QString& AName) override
    {
        QDomElement child = FStack.back().ownerDocument().createElement(AName);
        FStack.back().appendChild(child);
        FStack.push_back(child);
    }
    void EndChild() override { FStack.pop_back(); }

private:
    std::vector<QDomElement> FStack;
};

// Keeps the attributes in the order they are written (a DOM element does not).
class TStreamSink : public TXmlSink {
public:
    explicit TStreamSink(QXmlStreamWriter& AWriter) : FWriter(AWriter) {}
    void Attribute(const QString& AName, const QString& AValue) override { FWriter.writeAttribute(AName, AValue); }
    void BeginChild(const QString& AName) override { FWriter.writeStartElement(AName); }
    void EndChild() override { FWriter.writeEndElement(); }

private:
    QXmlStreamWriter& FWriter;
};

// The object's simple properties as attributes in property order, then its
// sub-objects as child elements, then its list items.
void WriteObject(QObject* AObj, TXmlSink& ASink, std::set<const QObject*>& APath)
{
    if (!AObj || !APath.insert(AObj).second)
        return;
    std::vector<std::pair<QString, QObject*>> children;
    for (TPublishedPropIterator it(AObj); !it.IsDone(); it.Next()) {
        TPublishedPropItem& item = it.CurrentItem();
        if (!item.PropInfo().isReadable())
            continue;
        QString text;
        if (AttributeText(item, text))
            ASink.Attribute(item.Name(), text);
        // The serialized classes create all their sub-objects; an unassigned
        // one is left out.
        else if (item.TypeKind() == TTypeKind::tkClass)
            if (QObject* sub = item.AsObject())
                children.emplace_back(item.Name(), sub);
    }
    for (const auto& [name, sub] : children) {
        ASink.BeginChild(name);
        WriteObject(sub, ASink, APath);
        ASink.EndChild();
    }
    if (ISerializableObjectList* list = AsList(AObj)) {
        const int count = list->Count();
        for (int i = 0; i < count; ++i) {
            QObject* itemObj = list->Items(i);
            if (!itemObj)
                continue;
            ASink.BeginChild(RootName(itemObj));
            ASink.Attribute(IsListItemAttr, QStringLiteral("true"));
            WriteObject(itemObj, ASink, APath);
            ASink.EndChild();
        }
    }
    APath.erase(AObj);
}

// The text form: the root element named after the object's class, indented by
// two blanks, attributes in property order.
void WriteDocument(QObject* AObj, QXmlStreamWriter& AWriter, bool AWithDeclaration)
{
    AWriter.setAutoFormatting(true);
    AWriter.setAutoFormattingIndent(2);
    if (AWithDeclaration)
        AWriter.writeStartDocument();
    AWriter.writeStartElement(RootName(AObj));
    TStreamSink sink(AWriter);
    std::set<const QObject*> path;
    WriteObject(AObj, sink, path);
    AWriter.writeEndElement();
    if (AWithDeclaration)
        AWriter.writeEndDocument();
}

// --- reading --------------------------------------------------------------------

void ReadProperty(TPublishedPropItem& AItem, const QString& AText)
{
    switch (AItem.TypeKind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: {
        int64_t value = 0;
        if (XmlToInt64(AText, value))
            AItem.SetAsOrd(value);
        break;
    }
    case TTypeKind::tkEnumeration: {
        int64_t value = 0;
        const bool isBool = AItem.PropInfo().metaType().id() == QMetaType::Bool;
        if (!XmlToInt64(AText, value)) {
            if (!isBool)
                break;
            const QString text = AText.trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                value = 1;
            else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                value = 0;
            else
                break;
        }
        if (isBool) {
            AItem.SetAsOrd(value != 0 ? 1 : 0);
            break;
        }
        // An ordinal the enumeration does not have keeps the old value.
        const QMetaEnum meta = AItem.PropInfo().enumerator();
        if (meta.isValid() && !meta.valueToKey(static_cast<int>(value)))
            break;
        AItem.SetAsOrd(value);
        break;
    }
    case TTypeKind::tkSet: {
        int64_t value = 0;
        if (!XmlToInt64(AText, value))
            break;
        // Bits that stand for no element are dropped.
        const QMetaEnum meta = AItem.PropInfo().enumerator();
        if (meta.isValid()) {
            int64_t known = 0;
            for (int i = 0; i < meta.keyCount(); ++i)
                known |= static_cast<uint32_t>(meta.value(i));
            value &= known;
        }
        AItem.SetAsOrd(value);
        break;
    }
    case TTypeKind::tkInt64: {
        int64_t value = 0;
        if (XmlToInt64(AText, value))
            AItem.SetAsInt64(value);
        break;
    }
    case TTypeKind::tkFloat: {
        double value = 0;
        if (XmlToFloat(AText, value))
            AItem.SetAsFloat(value);
        break;
    }
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
        AItem.SetAsStr(AText);
        break;
    default:
        break;
    }
}

void ReadObject(QObject* AObj, const TXmlNode& ASource, std::set<const QObject*>& APath)
{
    if (!AObj || !APath.insert(AObj).second)
        return;
    for (TPublishedPropIterator it(AObj); !it.IsDone(); it.Next()) {
        TPublishedPropItem& item = it.CurrentItem();
        const QLatin1StringView name(item.PropInfo().name());
        if (item.TypeKind() == TTypeKind::tkClass) {
            const TXmlNode* child = ASource.FirstChild(name);
            if (!child || IsListItemElement(*child))
                continue;
            QObject* sub = nullptr;
            try {
                sub = item.AsObject();
            } catch (const Exception&) {
                continue;
            }
            ReadObject(sub, *child, APath);
            continue;
        }
        const QString* value = ASource.FindAttribute(name);
        if (!value || !item.PropInfo().isWritable())
            continue;
        try {
            ReadProperty(item, *value);
        } catch (const Exception&) {
            // A stored value this property cannot take (another version's) leaves its own; the others are still read.
        }
    }
    if (ISerializableObjectList* list = AsList(AObj)) {
        list->Clear();
        for (const TXmlNode& child : ASource.Children) {
            if (!IsListItemElement(child))
                continue;
            if (QObject* itemObj = list->AddItem())
                ReadObject(itemObj, child, APath);
        }
    }
    APath.erase(AObj);
}

// A conforming parser turns a raw line break inside an attribute value into a
// blank. Texts written by earlier versions hold raw CR LF there, so before
// parsing, raw line breaks inside attribute values become character references.
template <class TText, class TChar> TText KeepAttributeLineBreaks(const TText& AText)
{
    enum class TState { Text, Tag, Value };
    TState state = TState::Text;
    TChar quote = TChar(char(0));
    const qsizetype n = AText.size();
    bool any = false;
    for (qsizetype i = 0; i < n && !any; ++i)
        any = AText[i] == TChar('\r') || AText[i] == TChar('\n');
    if (!any)
        return AText;

    auto startsWith = [&AText, n](qsizetype AIndex, const char* AWhat) {
        for (qsizetype k = 0; AWhat[k]; ++k) {
            if (AIndex + k >= n || AText[AIndex + k] != TChar(AWhat[k]))
                return false;
        }
        return true;
    };
    auto skipTo = [&](qsizetype AFrom, const char* AEnd) {
        for (qsizetype k = AFrom; k < n; ++k) {
            if (startsWith(k, AEnd))
                return k + qsizetype(std::strlen(AEnd));
        }
        return n;
    };

    TText result;
    result.reserve(n + 16);
    qsizetype i = 0;
    while (i < n) {
        const TChar c = AText[i];
        if (state == TState::Text) {
            if (c == TChar('<')) {
                qsizetype end = -1;
                if (startsWith(i, "<!--"))
                    end = skipTo(i + 4, "-->");
                else if (startsWith(i, "<![CDATA["))
                    end = skipTo(i + 9, "]]>");
                else if (startsWith(i, "<?"))
                    end = skipTo(i + 2, "?>");
                else if (startsWith(i, "<!"))
                    end = skipTo(i + 2, ">");
                if (end >= 0) {
                    result += AText.mid(i, end - i);
                    i = end;
                    continue;
                }
                state = TState::Tag;
            }
            result += c;
            ++i;
            continue;
        }
        if (state == TState::Tag) {
            if (c == TChar('"') || c == TChar('\'')) {
                quote = c;
                state = TState::Value;
            } else if (c == TChar('>')) {
                state = TState::Text;
            }
            result += c;
            ++i;
            continue;
        }
        // Inside an attribute value.
        if (c == quote) {
            state = TState::Tag;
            result += c;
        } else if (c == TChar('\r')) {
            result += "&#13;";
        } else if (c == TChar('\n')) {
            result += "&#10;";
        } else {
            result += c;
        }
        ++i;
    }
    return result;
}

bool LooksLikeUtf16(const QByteArray& AText)
{
    if (AText.startsWith("\xFF\xFE") || AText.startsWith("\xFE\xFF"))
        return true;
    return AText.size() >= 2 && (AText.at(0) == 0 || AText.at(1) == 0);
}

} // namespace

bool TXmlSerializer::ParseDocument(const QByteArray& AText, QDomDocument& ADocument)
{
    const QByteArray text = LooksLikeUtf16(AText) ? AText : KeepAttributeLineBreaks<QByteArray, char>(AText);
    return static_cast<bool>(ADocument.setContent(text));
}

void TXmlSerializer::Serialize(QObject* AObj, QDomElement ADest)
{
    TDomSink sink(ADest);
    std::set<const QObject*> path;
    WriteObject(AObj, sink, path);
}

void TXmlSerializer::Serialize(QObject* AObj, QIODevice* ADest)
{
    if (!AObj || !ADest)
        return;
    QXmlStreamWriter writer(ADest);
    WriteDocument(AObj, writer, true);
}

void TXmlSerializer::Serialize(QObject* AObj, QString& ADest)
{
    ADest.clear();
    if (!AObj)
        return;
    QXmlStreamWriter writer(&ADest);
    WriteDocument(AObj, writer, false);
    // The writer starts a document without declaration with a line break.
    if (ADest.startsWith(QLatin1Char('\n')))
        ADest.remove(0, 1);
}

QString TXmlSerializer::Serialize(QObject* AObj)
{
    QString result;
    Serialize(AObj, result);
    return result;
}

void TXmlSerializer::SerializeToFile(QObject* AObj, const QString& AFile)
{
    QSaveFile file(AFile);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create file '%1': %2").arg(AFile, file.errorString()));
    Serialize(AObj, &file);
    if (!file.commit())
        throw EInOutError(QStringLiteral("Cannot write file '%1': %2").arg(AFile, file.errorString()));
}

void TXmlSerializer::Deserialize(QObject* AObj, const QDomElement& ASource)
{
    if (ASource.isNull())
        return;
    TXmlNode node;
    NodeOf(ASource, node);
    std::set<const QObject*> path;
    ReadObject(AObj, node, path);
}

void TXmlSerializer::Deserialize(QObject* AObj, QIODevice* ASource)
{
    if (!AObj || !ASource || !ASource->isReadable() || ASource->atEnd())
        return;
    try {
        const QByteArray text = ASource->readAll();
        if (text.trimmed().isEmpty())
            return;
        TXmlNode root;
        if (!ParseTree(LooksLikeUtf16(text) ? text : KeepAttributeLineBreaks<QByteArray, char>(text), root))
            return;
        std::set<const QObject*> path;
        ReadObject(AObj, root, path);
    } catch (const std::exception&) {
        // Stored settings are never required: unreadable input leaves the object with the values it has.
    }
}

void TXmlSerializer::Deserialize(QObject* AObj, const QString& ASource)
{
    if (!AObj || ASource.trimmed().isEmpty())
        return;
    try {
        TXmlNode root;
        if (!ParseTree(KeepAttributeLineBreaks<QString, QChar>(ASource), root))
            return;
        std::set<const QObject*> path;
        ReadObject(AObj, root, path);
    } catch (const std::exception&) {
        // Stored settings are never required: unreadable input leaves the object with the values it has.
    }
}

void TXmlSerializer::DeserializeFromFile(QObject* AObj, const QString& AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file '%1': %2").arg(AFile, file.errorString()));
    Deserialize(AObj, &file);
}
