#pragma once

// Writes objects as XML built from their published properties and reads them
// back. The form is stored in data files and settings, so it is fixed:
// - an object is one element; each simple property is an attribute named after
//   it, in property order (the text forms keep that order): ordinal values (integers, characters, enumerations,
//   Booleans "0"/"1", sets as the integer whose bit n stands for the element of ordinal n) and 64-bit integers in
//   decimal, floats with "." as decimal separator, strings as text (line breaks as character references);
// - a sub-object is a child element named after its property;
// - the items of an ISerializableObjectList are further child elements named
//   after the item's class with the attribute IsListItem="true".
// Reading is lenient: unknown attributes and elements are ignored, a missing
// attribute or one that does not convert leaves its property as it was.

#include <QDomElement>
#include <QIODevice>
#include <QObject>
#include <QString>

// An object that exposes list items to the serializer.
class ISerializableObjectList {
public:
    virtual ~ISerializableObjectList() = default;
    // Creates, appends and returns a new item.
    virtual QObject* AddItem() = 0;
    virtual void Clear() = 0;
    virtual int Count() const = 0;
    virtual QObject* Items(int AIndex) const = 0;
};

class TXmlSerializer {
public:
    // Writes the object's properties into an existing element.
    static void Serialize(QObject* AObj, QDomElement ADest);
    // A new UTF-8 document with one root element named after the object's class.
    static void Serialize(QObject* AObj, QIODevice* ADest);
    // The same document as text.
    static void Serialize(QObject* AObj, QString& ADest);
    static QString Serialize(QObject* AObj);
    // Writes the document to a file; the file is replaced only once it is whole.
    // Raises EInOutError when the file cannot be written.
    static void SerializeToFile(QObject* AObj, const QString& AFile);

    // Reads the object's properties from an element.
    static void Deserialize(QObject* AObj, const QDomElement& ASource);
    // Reads the root element of a document. Text that is empty or not well-formed
    // changes nothing; no error is raised.
    static void Deserialize(QObject* AObj, QIODevice* ASource);
    static void Deserialize(QObject* AObj, const QString& ASource);
    // Raises EInOutError when the file cannot be opened; its content is read
    // like the stream form.
    static void DeserializeFromFile(QObject* AObj, const QString& AFile);

    // Parses a document the way the readers do (raw line breaks inside attribute
    // values are kept as line breaks). False for text that is not well-formed.
    static bool ParseDocument(const QByteArray& AText, class QDomDocument& ADocument);
};
