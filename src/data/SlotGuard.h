#pragma once

#include "DbError.h"

#include <QObject>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class QWidget;

// Errors stop at the slot. Whatever Qt calls on a signal, a timer or a queued
// call runs through runGuarded: a DbError (or any other std::exception) raised
// inside is shown in the general "错误" display, over the handler's window, and
// the rest of the handler's work is abandoned. The emitter goes on as if the
// handler had returned; nothing unwinds through Qt's event and signal dispatch.
//
// Connect with connectGuarded(sender, signal, context, handler) wherever the
// handler is code of this program: the check in scripts/check-guards refuses a
// plain connect whose handler is not a signal or a member of a Qt class.

// Shows an error caught at a slot: the server's message of a DbError, the
// text of any other std::exception.
void showSlotError(QWidget *owner, const std::exception &error);
// The text the person reads for an error caught at a slot or in the event loop.
QString errorMessageOf(const std::exception &error);

// Runs a handler, showing an error it raises over `owner` (none: the active
// window). True when the handler ran to its end.
template <class Handler>
bool runGuarded(QWidget *owner, Handler &&handler)
{
    try {
        std::invoke(std::forward<Handler>(handler));
        return true;
    } catch (const std::exception &e) {
        showSlotError(owner, e);
    }
    return false;
}

namespace slot_guard {

// The window an error of a handler is shown over: the context itself when it
// is a widget (checked at compile time, so this layer needs no widget header).
template <class Context>
QWidget *ownerOf(Context *context)
{
    if constexpr (std::is_base_of_v<QWidget, Context>)
        return context;
    else
        return nullptr;
}

template <class Handler, class Args, std::size_t... I>
constexpr bool takesLeading(std::index_sequence<I...>)
{
    return std::is_invocable_v<Handler &, std::tuple_element_t<I, Args>...>;
}

template <class Handler, class Args, std::size_t... I>
void callLeading(Handler &handler, Args &args, std::index_sequence<I...>)
{
    std::invoke(handler, std::get<I>(args)...);
}

// Calls the handler with as many of the signal's leading arguments as it
// takes, as Qt does for a plain connection.
template <std::size_t N, class Handler, class Args>
void callWithLeading(Handler &handler, Args &args)
{
    if constexpr (takesLeading<Handler, Args>(std::make_index_sequence<N>()))
        callLeading(handler, args, std::make_index_sequence<N>());
    else if constexpr (N > 0)
        callWithLeading<N - 1>(handler, args);
    else
        static_assert(N > 0, "the handler cannot be called with the signal's leading arguments");
}

// A member function of the context, or any callable.
template <class Context, class Handler>
auto bindHandler(Context *context, Handler handler)
{
    if constexpr (std::is_member_function_pointer_v<Handler>)
        return std::bind_front(handler, context);
    else
        return handler;
}

} // namespace slot_guard

// The callable Qt gets for a guarded handler: runs it through runGuarded with
// the context's window as owner. Usable wherever Qt takes a functor
// (QTimer::singleShot, QMetaObject::invokeMethod).
template <class Context, class Handler>
auto guarded(Context *context, Handler handler)
{
    return [context, call = slot_guard::bindHandler(context, std::move(handler))](auto &&...args) {
        auto values = std::forward_as_tuple(args...);
        runGuarded(slot_guard::ownerOf(context), [&] { slot_guard::callWithLeading<sizeof...(args)>(call, values); });
    };
}

// connect() for handlers of this program: the handler is a member function of
// `context` or a callable taking the signal's leading arguments (or none). The
// connection ends with the context, as with QObject::connect. Qt cannot tell
// two guarded handlers apart, so Qt::UniqueConnection does not apply:
// disconnect first where a connection may be made twice.
template <class Sender, class Signal, class Context, class Handler>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Context *context, Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    Q_ASSERT(!(type & Qt::UniqueConnection));
    return QObject::connect(sender, signal, context, guarded(context, std::move(handler)), type);
}
