#pragma once

// Answers the message boxes that a benchmark's run meets, without a window,
// for as long as it lives: with AAnswer, and when AShow says so the box's text
// goes to stderr (a box there is worth a look: the run met an error).

#include "qvDialogAnswers.h"

#include <cstdio>

class TBenchMessageAnswers {
public:
    explicit TBenchMessageAnswers(TModalResult AAnswer, bool AShow = false)
    {
        FAnswerer.OnMessageBox = [AAnswer, AShow](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            if (AShow)
                std::fprintf(stderr, "message: %s\n", qPrintable(ARequest.Text));
            AResult = AAnswer;
            return true;
        };
    }
    TBenchMessageAnswers(const TBenchMessageAnswers&) = delete;
    TBenchMessageAnswers& operator=(const TBenchMessageAnswers&) = delete;

    TqvFunctionDialogAnswerer& Answerer() { return FAnswerer; }

private:
    TqvFunctionDialogAnswerer FAnswerer;
    TqvScopedDialogAnswerer FScope{&FAnswerer};
};
