#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

// Root of every error the system raises. The message is a user-facing text
// (normally from a text store); what() gives it as UTF-8 for logs and tests.
class Exception : public std::exception {
public:
    explicit Exception(const QString& AMessage = QString());
    ~Exception() override;

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& AMessage);
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The silent abort: raised to end an operation the user cancelled; callers pass it
// on and nothing shows a message for it.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// A text could not be converted to a number, date or other value.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A bad argument, and an index outside a list's range.
class EArgumentException : public Exception {
public:
    using Exception::Exception;
};

class EArgumentOutOfRangeException : public EArgumentException {
public:
    using EArgumentException::EArgumentException;
    static EArgumentOutOfRangeException ForIndex(qsizetype AIndex, qsizetype ACount);
};

// An operation that the object's present state does not allow.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A file or operating-system call failed.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// A file could not be opened (EFOpenError) or created (EFCreateError); the
// message names the file and the system's reason.
class EFileStreamError : public EInOutError {
public:
    using EInOutError::EInOutError;
};

class EFOpenError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
    // "Cannot open file "<name>". <reason>"
    static EFOpenError ForFile(const QString& AFileName, const QString& AReason);
};

class EFCreateError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
    // "Cannot create file "<name>". <reason>"
    static EFCreateError ForFile(const QString& AFileName, const QString& AReason);
};

// Raises the silent abort.
[[noreturn]] void Abort();
