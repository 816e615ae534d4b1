/*
 * Macros that expand to whole method bodies, braces included, and others that turn Qt values into
 * call arguments.
 */
#pragma once
// How the wrappers call a member: the result comes in a trailing out argument, a failed
// status raises.
#include "platform/com/comapi.h"
#include "projectmodel/wrappers/tzkwrapper.h"

// The temporary TBStr lives until the full expression of the call ends, so the pointer must not be
// stored.
#define ZK_ARG(A) TBStr(A).Get()
// CALL refers to the local R by name, so a method's parameter cannot be called R.
#define ZK_OBJ(W, Itf, CALL)                 \
  {                                          \
    Itf* R = nullptr;                        \
    ZKCheck(CALL);                           \
    return W(TComPtr<Itf>::Adopt(R));        \
  }
// VARIANT_TRUE is -1; testing against VARIANT_FALSE accepts 1 as true too.
#define ZK_BOOL(CALL)                        \
  {                                          \
    VARIANT_BOOL R = VARIANT_FALSE;          \
    ZKCheck(CALL);                           \
    return R != VARIANT_FALSE;               \
  }
#define ZK_LONG(CALL)                        \
  {                                          \
    LONG R = 0;                              \
    ZKCheck(CALL);                           \
    return int(R);                           \
  }
#define ZK_STR(CALL)                         \
  {                                          \
    BSTR R = nullptr;                        \
    ZKCheck(CALL);                           \
    return TZKClientType<PmText>::Take(R);   \
  }
// VariantInit keeps R a valid empty variant even if the call writes nothing.
#define ZK_VAR(CALL)                         \
  {                                          \
    VARIANT R;                               \
    VariantInit(&R);                         \
    ZKCheck(CALL);                           \
    return TZKClientType<PmVariant>::Take(R); \
  }
// Seven strings in the interface's order; swapped ones would still compile.
#define ZK_KEY(K)                                                                                       \
  ZK_ARG(K.ScriptType), ZK_ARG(K.SectionType), ZK_ARG(K.ScriptName), ZK_ARG(K.Language), ZK_ARG(K.ScriptId), \
      ZK_ARG(K.TableName), ZK_ARG(K.FieldName)
#define ZK_VARG(A) TOleVariant::FromQVariant(A)
