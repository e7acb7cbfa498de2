// db::Ptr: the code base's owning COM pointer (common/com/ComPtr.h) under the
// name the data library and program code use (see db.h).
#pragma once

#include "common/com/ComPtr.h"

namespace db {

template <class T>
using Ptr = tavrin::ComPtr<T>;

}  // namespace db
