#pragma once

// The coroutine library under one name: the standard header where the library has it, the
// Coroutines TS header of older libc++ (the web build's) otherwise. The compiler finds the promise
// through either namespace.
#if __has_include(<coroutine>)
#include <coroutine>
namespace amorelle::coro {
using std::coroutine_handle;
using std::suspend_always;
} // namespace amorelle::coro
#else
#include <experimental/coroutine>
namespace amorelle::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
} // namespace amorelle::coro
#endif
