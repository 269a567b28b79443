/*
 * Objects that give the serializer one property of each kind to handle: plain values, an enum,
 * flags, a nested object, a list of items and a link that can form a cycle. TXmlSample brings most
 * of them together: it inherits the simple properties of TXmlBase, owns one TXmlSub and, through
 * ISerializableObjectList, a list of TXmlItem. Defaults are fixed in the members, so a fresh
 * object has known values.
 */
#pragma once

// Small classes with published properties for the serializer tests.

#include "qvXmlSerializer.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TXmlSub : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    int Width() const { return FWidth; }
    void SetWidth(int AValue) { FWidth = AValue; }

private:
    QString FCaption;
    int FWidth = 0;
};

class TXmlItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(int Order READ Order WRITE SetOrder)
public:
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& AValue) { FFieldName = AValue; }
    int Order() const { return FOrder; }
    void SetOrder(int AValue) { FOrder = AValue; }

private:
    QString FFieldName;
    int FOrder = 0;
};

class TXmlBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    int Number() const { return FNumber; }
    void SetNumber(int AValue) { FNumber = AValue; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool AValue) { FFlag = AValue; }
    QString Text() const { return FText; }
    void SetText(const QString& AValue) { FText = AValue; }

private:
    int FNumber = 0;
    bool FFlag = false;
    QString FText;
};

// The QObject base has to come first in the list, as moc requires; the list interface follows it.
class TXmlSample : public TXmlBase, public ISerializableObjectList {
    Q_OBJECT
public:
    enum class TKind { kA, kB, kC };
    Q_ENUM(TKind)
    enum TOption { oFirst = 1, oSecond = 2, oThird = 4 };
    // The options are single bits, so they combine without overlap: oFirst with oThird is 5.
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

private:
    Q_PROPERTY(TKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(TXmlSub* Sub READ Sub)
    Q_PROPERTY(QString Note READ Note WRITE SetNote)

public:
    // The sub-object exists from construction on, and Sub has no WRITE, so its contents can be
    // changed but not the object itself.
    TXmlSample() : FSub(std::make_unique<TXmlSub>()) {}

    TKind Kind() const { return FKind; }
    void SetKind(TKind AValue) { FKind = AValue; }
    TOptions Options() const { return FOptions; }
    void SetOptions(TOptions AValue) { FOptions = AValue; }
    double Ratio() const { return FRatio; }
    void SetRatio(double AValue) { FRatio = AValue; }
    qint64 Big() const { return FBig; }
    void SetBig(qint64 AValue) { FBig = AValue; }
    TXmlSub* Sub() const { return FSub.get(); }
    QString Note() const { return FNote; }
    void SetNote(const QString& AValue) { FNote = AValue; }

    // The list keeps ownership. The returned pointer stays valid while more items are added,
    // because the vector moves the unique_ptrs and not the items; Clear ends it.
    QObject* AddItem() override
    {
        FItems.push_back(std::make_unique<TXmlItem>());
        return FItems.back().get();
    }
    void Clear() override { FItems.clear(); }
    int Count() const override { return static_cast<int>(FItems.size()); }
    // An index out of range raises std::out_of_range; a negative one does too, as it converts to a
    // huge unsigned value.
    QObject* Items(int AIndex) const override { return FItems.at(AIndex).get(); }
    TXmlItem* Item(int AIndex) const { return FItems.at(AIndex).get(); }

private:
    TKind FKind = TKind::kA;
    TOptions FOptions;
    double FRatio = 0;
    qint64 FBig = 0;
    std::unique_ptr<TXmlSub> FSub;
    QString FNote;
    std::vector<std::unique_ptr<TXmlItem>> FItems;
};
// Has to stand at namespace scope after the class, where the flags type is complete.
Q_DECLARE_OPERATORS_FOR_FLAGS(TXmlSample::TOptions)

// An object whose sub-object may point back at itself.
class TXmlNode : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Label READ Label WRITE SetLabel)
    Q_PROPERTY(TXmlNode* Next READ Next)
public:
    QString Label() const { return FLabel; }
    void SetLabel(const QString& AValue) { FLabel = AValue; }
    TXmlNode* Next() const { return FNext; }
    // Not named as a WRITE accessor, so the link is set from code alone. The node does not own its
    // target, which lets it point at itself without a double delete.
    void SetNext(TXmlNode* AValue) { FNext = AValue; }

private:
    QString FLabel;
    TXmlNode* FNext = nullptr;
};
