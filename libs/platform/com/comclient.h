#pragma once
// Late binding by member name, for clients that have no interface declarations (corvdisp,
// scripts, tests): GetIDsOfNames and then Invoke with the arguments in their natural order.
#include <QList>
#include <QString>
#include <functional>
#include <utility>

#include "libs/platform/com/tolevariant.h"

typedef QList<std::pair<QString, TOleVariant>> TNamedArgs;

// flags: DISPATCH_METHOD, DISPATCH_PROPERTYGET, ... (a put passes its value as the last
// argument). errorText receives the failure as a person reads it: the exception's source and
// description for DISP_E_EXCEPTION, else the code and the thread's error description.
HRESULT DispatchInvoke(IDispatch* object, const QString& name, WORD flags,
                       const QList<TOleVariant>& args, TOleVariant* result,
                       QString* errorText = nullptr, const TNamedArgs& named = {});
// The same by dispatch id (no named arguments).
HRESULT DispatchInvokeId(IDispatch* object, DISPID id, WORD flags, const QList<TOleVariant>& args,
                         TOleVariant* result, QString* errorText = nullptr);
// Property get or method call (DISPATCH_METHOD | DISPATCH_PROPERTYGET), as scripts call.
HRESULT DispatchGet(IDispatch* object, const QString& name, TOleVariant* result,
                    const QList<TOleVariant>& args = {}, QString* errorText = nullptr);
// The same with the name in UTF-8 (a literal, say), passed in a buffer on the stack.
HRESULT DispatchGet(IDispatch* object, const char* name, TOleVariant* result,
                    const QList<TOleVariant>& args = {}, QString* errorText = nullptr);
HRESULT DispatchPut(IDispatch* object, const QString& name, const TOleVariant& value,
                    QString* errorText = nullptr);
// Walks a collection through its _NewEnum (DISPID_NEWENUM) and IEnumVARIANT; `visit` returns
// false to stop.
HRESULT DispatchForEach(IDispatch* collection, const std::function<bool(const TOleVariant&)>& visit,
                        QString* errorText = nullptr);
