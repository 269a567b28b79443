#pragma once

// The common base of plain objects that lists own and hand back.
//
// Owning lists (TqvObjectList and the lists built on it: field definitions,
// domain object lists, sort fields, ...) hold items of many unrelated classes
// and free them through the base. A small polymorphic root with a virtual
// destructor gives that one item type without templates, so a list class can
// be derived from again and handed to code that knows only the base list, and
// a caller recovers the concrete class with dynamic_cast. QObject is not used:
// these objects have no signals, no parents and are never copied by Qt.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject();
};
