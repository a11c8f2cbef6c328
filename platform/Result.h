#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace platform {

// Why an operation failed: a message for the user in Chinese, made where the failure is
// understood, and a kind for the callers that act on the reason.
struct Error
{
    enum class Kind
    {
        Other,
        Missing,  // nothing has the name
        NotAFile, // a folder, a device, a pipe: nothing to open as a document
        TooLarge,
        Unreadable,
        Unconvertible, // text the 8-bit codec could not convert
        NameTaken,     // a new file's name is taken by something else
    };

    Kind kind = Kind::Other;
    QString message;
};

// The outcome of an operation that can fail: its value, or an Error. Shaped like C++23's
// std::expected (has_value, value, error), which this C++17 build does not have yet.
template <typename T> class Result
{
public:
    Result(const T &value) : m_value(value) {}
    Result(T &&value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}

    bool has_value() const { return m_value.has_value(); }
    explicit operator bool() const { return has_value(); }

    // Only on success.
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    T &operator*() & { return *m_value; }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }
    template <typename U> T value_or(U &&fallback) const &
    {
        return m_value ? *m_value : T(std::forward<U>(fallback));
    }

    // Only on failure.
    const Error &error() const { return m_error; }

private:
    std::optional<T> m_value;
    Error m_error;
};

template <> class Result<void>
{
public:
    Result() = default;
    Result(Error error) : m_failed(true), m_error(std::move(error)) {}

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    const Error &error() const { return m_error; }

private:
    bool m_failed = false;
    Error m_error;
};

inline Error failure(const QString &message, Error::Kind kind = Error::Kind::Other)
{
    return Error{kind, message};
}

} // namespace platform
