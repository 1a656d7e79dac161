#pragma once

namespace Quorvel {

// A shared library opened at run time, for a part of the program that takes
// only a few functions from it and only on some runs. It is never closed:
// what it hands out may outlive any one caller.
class TSharedLibrary
{
public:
    explicit TSharedLibrary(const char *fileName);

    bool IsOpen() const { return handle_ != nullptr; }

    // Points `function` to the library's function `name`; false when the
    // library is not open or lacks it.
    template <typename Function> bool Resolve(const char *name, Function &function) const
    {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

private:
    void *symbol(const char *name) const;

    void *handle_ = nullptr;
};

} // namespace Quorvel
