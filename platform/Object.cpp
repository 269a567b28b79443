/*
 * Holds the destructor out of line, so it is compiled once.
 */
#include "Object.h"

TObject::~TObject() = default;
