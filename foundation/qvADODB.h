#pragma once

// What the reading of old Access data files needs of this layer: the error raised
// when the objects that read such a file cannot be made. The program neither
// repairs nor registers system components for it.

#include "Exception.h"

class EqvADOObjectCreateError : public Exception {
public:
    using Exception::Exception;
};
