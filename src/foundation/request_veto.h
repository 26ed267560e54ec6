#pragma once

// Requests that a higher layer keeps back on the calling thread: a legacy call that a stop ended
// sends nothing more of its own.
//
//     class Call : public RequestVeto { bool refuses() const override { return stopped(); } };
//     ...
//     const RequestVeto::Lifted watching;   // a wait or an undo goes out all the same
//
// The innermost scope of the thread decides. A request it refuses is not sent: the connector
// throws RequestRefused, which the layers between pass on unchanged.

#include <stdexcept>

namespace kest {

/// A request that the calling thread's innermost RequestVeto refused; nothing was sent.
class RequestRefused : public std::runtime_error
{
public:
    RequestRefused();
};

class RequestVeto
{
public:
    class Lifted;

    RequestVeto(const RequestVeto &) = delete;
    RequestVeto &operator=(const RequestVeto &) = delete;

    /// Whether the innermost scope of the calling thread refuses its requests now.
    static bool refusesHere();

protected:
    RequestVeto();
    virtual ~RequestVeto();
    /// Whether this scope's thread may send no request now. Called on that thread only.
    virtual bool refuses() const = 0;

private:
    RequestVeto *outer_;
};

/// Lets the calling thread's requests go out while it lives, whatever the scopes around it refuse.
class RequestVeto::Lifted final : public RequestVeto
{
public:
    Lifted() = default;
    ~Lifted() override = default;

private:
    bool refuses() const override { return false; }
};

} // namespace kest
