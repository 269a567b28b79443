#pragma once

#include <QByteArray>

#include <memory>

// A skin from a private skin folder made the program's skin while the object
// lives (every window hears of it); afterwards the plain look comes back and
// the user's skin choice file is as it was.
class TTestSkin {
public:
    // AText: the skin file's content ("[Palette]", "[Colors]" sections).
    explicit TTestSkin(const QByteArray& AText);
    ~TTestSkin();
    TTestSkin(const TTestSkin&) = delete;
    TTestSkin& operator=(const TTestSkin&) = delete;

private:
    struct TData;
    std::unique_ptr<TData> FData;
};
