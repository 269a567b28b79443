#pragma once

// The word engine behind the spell checker: a small interface of our own,
// with the Hunspell dictionaries as its implementation. Words cross the
// interface as text; the Hunspell engine converts them to its dictionary's
// encoding (and suggestions back).

#include <QString>
#include <QStringList>

#include <memory>

class ISpellEngine {
public:
    virtual ~ISpellEngine() = default;
    // True when the word is spelt correctly (or was added).
    virtual bool Spell(QStringView AWord) = 0;
    // Replacements for a misspelt word, best first.
    virtual QStringList Suggest(const QString& AWord) = 0;
    // Accepts the word as correct for the life of the engine.
    virtual void Add(const QString& AWord) = 0;
};

class THunspellEngine : public ISpellEngine {
public:
    ~THunspellEngine() override;

    // Opens a dictionary from its ".aff" and ".dic" files; nullptr when either
    // file is missing or its encoding cannot be converted.
    static std::unique_ptr<THunspellEngine> Open(const QString& AAffFile, const QString& ADicFile);

    // The dictionary's encoding as its ".aff" file names it ("UTF-8", "ISO8859-1"...).
    QByteArray DictEncoding() const { return FEncoding; }

    bool Spell(QStringView AWord) override;
    QStringList Suggest(const QString& AWord) override;
    void Add(const QString& AWord) override;

private:
    struct TImpl;
    explicit THunspellEngine(std::unique_ptr<TImpl> AImpl, const QByteArray& AEncoding);
    std::string ToDict(const QString& AWord) const;
    QString FromDict(const std::string& AWord) const;

    std::unique_ptr<TImpl> FImpl;
    QByteArray FEncoding;
    bool FUtf8 = true;
};
