#pragma once

#include <QString>

// The column that says a record's comment is stored compressed (a new
// record's always is).
inline const QString CommentIsCompressedField = QStringLiteral("C_CommentIsCompressed");
