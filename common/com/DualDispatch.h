#pragma once
// The one late-bound dispatcher of the control libraries. A control describes its
// interface once, as a member table (common/com/MemberTable.h), and gives one handler
// per member. From those two this answers Invoke and GetIDsOfNames and builds the vtable
// of the dual interface, so late- and early-bound callers reach the same handler through
// the same argument decoding: argument counts, coercion to the declared types, omitted
// optional arguments with their defaults, writes into by-reference arguments, and
// run-time errors handed over as exceptions.
#include <windows.h>
#include <oleauto.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "common/com/ComPtr.h"
#include "common/com/Dispatch.h"
#include "common/com/MemberTable.h"
#include "common/com/Unknown.h"
#include "common/com/Variant.h"

namespace tavrin::com {

// Run-time errors a member may end with (the numbers of the language's run-time errors;
// CTL_E_INVALIDPICTURE of olectl.h is one more). A late-bound caller receives them as an
// exception (DISP_E_EXCEPTION with EXCEPINFO), an early-bound one as the HRESULT itself.
constexpr HRESULT kErrOverflow = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 6);
constexpr HRESULT kErrSubscriptOutOfRange = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 9);

// One call of a member, its arguments decoded: those passed are coerced to their declared
// types, omitted optional ones hold their defaults. Arguments count from 0 in declaration
// order; the value of a put comes after the member's own arguments (ValueIndex()).
class Call {
public:
    Call(const Member& member, bool put, DISPPARAMS* params, UINT* argErr);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Checks the count of arguments, then coerces each; the first failure ends the call.
    HRESULT Decode();

    DISPID Id() const { return member_.id; }
    UINT ValueIndex() const { return static_cast<UINT>(member_.ParamCount()); }
    // True when the caller passed argument i (not omitted).
    bool Has(UINT i) const { return i < count_ && present_[i]; }

    // Reads of argument i; past the arguments, 0, false and "".
    short I2(UINT i) const { return static_cast<short>(I4(i)); }
    long I4(UINT i) const;
    bool Bool(UINT i) const;
    std::wstring Str(UINT i) const;
    // The object argument with interface I; null for Nothing.
    template <class I>
    ComPtr<I> Object(UINT i) const {
        ComPtr<I> out;
        if (i < filled_ && V_VT(&values_[i]) == VT_UNKNOWN && V_UNKNOWN(&values_[i]))
            V_UNKNOWN(&values_[i])->QueryInterface(__uuidof(I), out.PutVoid());
        return out;
    }
    // A typed read for generic handlers: 16- and 32-bit numbers, bool, text.
    template <class T>
    T As(UINT i) const {
        if constexpr (std::is_same_v<T, bool>) return Bool(i);
        else if constexpr (std::is_same_v<T, std::wstring>) return Str(i);
        else if constexpr (sizeof(T) == sizeof(short)) return static_cast<T>(I2(i));
        else {
            static_assert(std::is_integral_v<T> && sizeof(T) == 4, "a 16- or 32-bit number, bool or text");
            return static_cast<T>(I4(i));
        }
    }

    // Writes v into the caller's variable when argument i came by reference.
    void WriteBack(UINT i, const Variant& v) const;
    // The member's result; a caller that wants none does not get it.
    void Return(Variant v) {
        result_ = std::move(v);
        returned_ = true;
    }
    // Any 32-bit number (enums and colours among them) goes as a VT_I4.
    template <class T>
    void Return(const T& v) {
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) == 4)
            Return(Variant(static_cast<long>(v)));
        else
            Return(Variant(v));
    }
    bool Returned() const { return returned_; }
    Variant& Result() { return result_; }

private:
    // The member's arguments and a put's value, as decoded so far: plain VARIANTs, so a
    // call pays only for the arguments it has.
    static constexpr size_t kArgs = kMaxParams + 1;
    const Member& member_;
    bool put_;
    DispArgs args_;
    UINT count_ = 0;
    UINT filled_ = 0;
    VARIANT values_[kArgs];
    std::array<bool, kArgs> present_{};
    Variant result_;
    bool returned_ = false;
};

// The handlers of one member: `read` answers a method call or a property get, `write` a
// property put (by value or by reference).
template <class Self>
struct Binding {
    using Handler = HRESULT (*)(Self&, Call&);
    DISPID id = DISPID_UNKNOWN;
    Handler read = nullptr;
    Handler write = nullptr;
};

// Calls fn on obj with the call's arguments 0, 1, ... each read as fn's parameter type.
template <class Obj, class R, class... A>
R Apply(Obj& obj, R (Obj::*fn)(A...), const Call& c) {
    return [&]<size_t... I>(std::index_sequence<I...>) -> R {
        return (obj.*fn)(c.As<std::remove_cvref_t<A>>(static_cast<UINT>(I))...);
    }(std::index_sequence_for<A...>{});
}
template <class Obj, class R, class... A>
R Apply(const Obj& obj, R (Obj::*fn)(A...) const, const Call& c) {
    return [&]<size_t... I>(std::index_sequence<I...>) -> R {
        return (obj.*fn)(c.As<std::remove_cvref_t<A>>(static_cast<UINT>(I))...);
    }(std::index_sequence_for<A...>{});
}

// A handler that forwards the call to one C++ member function Fn: Self::Target(self, Fn)
// names the object it runs on, and the arguments are read as its parameter types (a put's
// value is its last). What it returns becomes the member's result, unless Self has an
// Answer(call, result) for that type, which decides (a fault can become a run-time error).
template <class Self, auto Fn>
constexpr typename Binding<Self>::Handler Forward() {
    return [](Self& self, Call& c) -> HRESULT {
        auto& target = Self::Target(self, Fn);
        using R = decltype(Apply(target, Fn, c));
        if constexpr (std::is_void_v<R>) {
            Apply(target, Fn, c);
            return S_OK;
        } else if constexpr (requires(R r) { Self::Answer(c, r); }) {
            return Self::Answer(c, Apply(target, Fn, c));
        } else {
            c.Return(Apply(target, Fn, c));
            return S_OK;
        }
    };
}

// True when the bindings follow the members one for one, with a handler for each way
// the member can be called and none for another.
template <class Self, size_t M, size_t N>
constexpr bool BindsInOrder(const Member (&members)[M], const std::array<Binding<Self>, N>& b) {
    if (M != N) return false;
    for (size_t i = 0; i < N; ++i) {
        const Kind k = members[i].kind;
        const bool reads = k != Kind::PropPut && k != Kind::PropPutRef;
        const bool writes = k != Kind::Method && k != Kind::PropGet;
        if (b[i].id != members[i].id || (b[i].read != nullptr) != reads || (b[i].write != nullptr) != writes)
            return false;
    }
    return true;
}

// Names a member table at compile time (its vtable is made from it).
template <const auto& Members>
struct Table {};

class DualDispatch;

namespace dual_detail {

using AnyFn = void (*)();

// What the interface pointer of a dual interface points at.
struct Face {
    const AnyFn* vtbl;
    DualDispatch* owner;
};

// One vtable entry: a method, a property get or a property put of a member.
enum class Access : uint8_t { Call, Get, Put };
struct Slot {
    uint16_t member = 0;
    Access access = Access::Call;
};

constexpr bool HasTwoSlots(Kind k) { return k == Kind::Property || k == Kind::PropertyRef; }

template <const auto& T>
constexpr size_t SlotCount() {
    size_t n = 0;
    for (const Member& m : T) n += HasTwoSlots(m.kind) ? 2 : 1;
    return n;
}

template <const auto& T>
inline constexpr auto kSlots = [] {
    std::array<Slot, SlotCount<T>()> s{};
    size_t k = 0;
    for (size_t i = 0; i < std::size(T); ++i) {
        const auto m = static_cast<uint16_t>(i);
        switch (T[i].kind) {
            case Kind::Method: s[k++] = {m, Access::Call}; break;
            case Kind::PropGet: s[k++] = {m, Access::Get}; break;
            case Kind::PropPut:
            case Kind::PropPutRef: s[k++] = {m, Access::Put}; break;
            case Kind::Property:
            case Kind::PropertyRef:
                s[k++] = {m, Access::Get};
                s[k++] = {m, Access::Put};
                break;
        }
    }
    return s;
}();

// How one argument of an entry travels natively.
struct Native {
    VARTYPE vt = VT_EMPTY;      // the VARIANT type of the value (see ValueType)
    bool byRef = false;         // a pointer to the caller's variable
    bool optional = false;      // a null pointer means "omitted"
    bool retval = false;        // the pointer the result goes to
    const IID* iid = nullptr;   // an object: its interface
};

template <const auto& T, size_t S>
constexpr size_t NativeCount() {
    const Slot s = kSlots<T>[S];
    const Member& m = T[s.member];
    const bool put = s.access == Access::Put;
    return m.ParamCount() + (put || m.result.vt != VT_VOID ? 1 : 0);
}

template <const auto& T, size_t S, size_t K>
constexpr Native NativeOf() {
    const Slot s = kSlots<T>[S];
    const Member& m = T[s.member];
    if (K < m.ParamCount()) {
        const Param& p = m.params[K];
        return {ValueType(p.ty), p.byRef, p.optional, false, p.ty.iid};
    }
    if (s.access == Access::Put) return {ValueType(m.result), false, false, false, m.result.iid};
    return {ValueType(m.result), true, false, true, m.result.iid};
}

template <VARTYPE V> struct Base;
template <> struct Base<VT_I2> { using type = SHORT; };
template <> struct Base<VT_BOOL> { using type = VARIANT_BOOL; };
template <> struct Base<VT_I4> { using type = LONG; };
template <> struct Base<VT_R4> { using type = FLOAT; };
template <> struct Base<VT_BSTR> { using type = BSTR; };
template <> struct Base<VT_DISPATCH> { using type = IDispatch*; };
template <> struct Base<VT_VARIANT> { using type = VARIANT; };

HRESULT Deliver(Variant& result, VARTYPE vt, const IID* iid, void* out);
HRESULT CallEarly(Face* self, const Slot& slot, VARIANT* reversed, UINT n, Variant& result);

// Argument K of vtable entry S of table T: its native type and its way into and out of
// the call.
template <const auto& T, size_t S, size_t K>
struct Arg {
    static constexpr Native kNative = NativeOf<T, S, K>();
    using Value = typename Base<kNative.vt>::type;
    using type = std::conditional_t<kNative.byRef, Value*, Value>;

    // A required pointer (or the result's) that the caller left null.
    static bool Missing(type v) {
        if constexpr (kNative.byRef && !kNative.optional) return v == nullptr;
        else return false;
    }
    // The argument as the VARIANT Invoke would have received.
    static void Take(type v, VARIANT*& next) {
        if constexpr (!kNative.retval) {
            VARIANT& out = *--next;
            VariantInit(&out);
            if constexpr (kNative.byRef) {
                if (!v) {
                    V_VT(&out) = VT_ERROR;
                    V_ERROR(&out) = DISP_E_PARAMNOTFOUND;
                } else {
                    V_VT(&out) = kNative.vt | VT_BYREF;
                    V_BYREF(&out) = v;
                }
            } else {
                static_assert(kNative.vt != VT_VARIANT, "a variant argument goes by reference");
                V_VT(&out) = kNative.vt;
                if constexpr (kNative.vt == VT_I2) V_I2(&out) = v;
                else if constexpr (kNative.vt == VT_BOOL) V_BOOL(&out) = v;
                else if constexpr (kNative.vt == VT_I4) V_I4(&out) = v;
                else if constexpr (kNative.vt == VT_R4) V_R4(&out) = v;
                else if constexpr (kNative.vt == VT_BSTR) V_BSTR(&out) = v;  // lent, not copied
                else V_DISPATCH(&out) = v;                                    // lent, not referenced
            }
        }
    }
    // The result into the caller's retval pointer; other arguments have nothing to do.
    static HRESULT Give(Variant& result, type v) {
        if constexpr (kNative.retval) return Deliver(result, kNative.vt, kNative.iid, v);
        else return S_OK;
    }
};

template <const auto& T, size_t S>
struct Entry {
    template <size_t... K>
    static HRESULT STDMETHODCALLTYPE Fn(Face* self, typename Arg<T, S, K>::type... a) {
        if ((Arg<T, S, K>::Missing(a) || ... || false)) return E_POINTER;
        constexpr UINT kIn = (0u + ... + (Arg<T, S, K>::kNative.retval ? 0u : 1u));
        // DISPPARAMS hold the arguments last first.
        VARIANT reversed[kIn + 1];
        [[maybe_unused]] VARIANT* next = reversed + kIn;
        (Arg<T, S, K>::Take(a, next), ...);
        Variant result;
        HRESULT hr = CallEarly(self, kSlots<T>[S], reversed, kIn, result);
        ((hr = SUCCEEDED(hr) ? Arg<T, S, K>::Give(result, a) : hr), ...);
        return hr;
    }
};

template <const auto& T, size_t S, size_t... K>
constexpr AnyFn EntryOf(std::index_sequence<K...>) {
    return reinterpret_cast<AnyFn>(&Entry<T, S>::template Fn<K...>);
}

// The seven entries of IUnknown and IDispatch, the same for every table.
extern const AnyFn kDispatchEntries[7];

template <const auto& T, size_t... S>
const AnyFn* MakeVtable(std::index_sequence<S...>) {
    static const AnyFn table[] = {
        kDispatchEntries[0], kDispatchEntries[1], kDispatchEntries[2], kDispatchEntries[3],
        kDispatchEntries[4], kDispatchEntries[5], kDispatchEntries[6],
        EntryOf<T, S>(std::make_index_sequence<NativeCount<T, S>()>{})...,
    };
    return table;
}

template <const auto& T>
const AnyFn* Vtable() {
    return MakeVtable<T>(std::make_index_sequence<SlotCount<T>()>{});
}

}  // namespace dual_detail

// The dual interface of one control object. The control keeps one as a member, answers
// IDispatch and its own interface in QueryInterface with Interface(), and forwards
// nothing else: reference counting and QueryInterface of the interface go to `identity`.
class DualDispatch {
public:
    template <const auto& Members, class Self, size_t N>
    DualDispatch(Table<Members>, Self& self, const std::array<Binding<Self>, N>& bindings, IUnknown* identity,
                 const IID& iid, const wchar_t* errorSource)
        : face_{dual_detail::Vtable<Members>(), this},
          members_(Members),
          self_(&self),
          bindings_(bindings.data()),
          run_(&Run<Self>),
          identity_(identity),
          life_(LifeOf(self)),
          iid_(iid),
          errorSource_(errorSource) {
        static_assert(N == std::size(Members), "one binding per member");
    }
    // The bindings are kept by address: a static table, never a temporary.
    template <const auto& Members, class Self, size_t N>
    DualDispatch(Table<Members>, Self&, const std::array<Binding<Self>, N>&&, IUnknown*, const IID&,
                 const wchar_t*) = delete;
    DualDispatch(const DualDispatch&) = delete;
    DualDispatch& operator=(const DualDispatch&) = delete;

    // The interface pointer (not AddRef'd).
    IDispatch* Interface() { return reinterpret_cast<IDispatch*>(&face_); }
    const IID& Iid() const { return iid_; }
    std::span<const Member> Members() const { return members_; }

    HRESULT GetTypeInfo(UINT index, ITypeInfo** out) const;
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT n, DISPID* ids) const;
    HRESULT Invoke(DISPID id, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr);
    // One member's read or write handler; the raw result, run-time errors not yet raised.
    // A member that threw gives DISP_E_EXCEPTION and, where `failure` is given, its text.
    HRESULT CallMember(size_t member, bool put, DISPPARAMS* params, VARIANT* result, UINT* argErr,
                       std::wstring* failure = nullptr);
    IUnknown* Identity() const { return identity_; }
    // The object kept alive for the span of one call: a put's change notice or an event
    // may make the caller let go of its last reference, and the member still runs on.
    KeepAlive Hold() const { return KeepAlive(life_); }

private:
    template <class Self>
    static RefCounted* LifeOf(Self& self) {
        if constexpr (std::is_convertible_v<Self*, RefCounted*>) return &self;
        else return nullptr;
    }
    template <class Self>
    static HRESULT Run(void* self, const void* bindings, size_t i, bool put, Call& c) {
        const Binding<Self>& b = static_cast<const Binding<Self>*>(bindings)[i];
        HRESULT (*h)(Self&, Call&) = put ? b.write : b.read;
        return h ? h(*static_cast<Self*>(self), c) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT RunMember(size_t member, bool put, DISPPARAMS* params, VARIANT* result, UINT* argErr);
    HRESULT Raise(HRESULT hr, const std::wstring& failure, EXCEPINFO* excep) const;

    dual_detail::Face face_;
    std::span<const Member> members_;
    void* self_;
    const void* bindings_;
    HRESULT (*run_)(void*, const void*, size_t, bool, Call&);
    IUnknown* identity_;
    RefCounted* life_;
    IID iid_;
    const wchar_t* errorSource_;
};

// The dual interface of a control object as a base class: the control writes its
// handlers once, in a static MakeBindings() that answers one Binding per member of
// Members in table order (checked when compiled), and answers IDispatch and its own
// interface in QueryInterface with DualInterface().
template <class Self, const auto& Members>
class DualInterface {
public:
    using Binding = com::Binding<Self>;
    using Bindings = std::array<Binding, std::size(Members)>;
    // A handler forwarding to one member function (see Forward).
    template <auto Fn>
    static constexpr typename Binding::Handler To() {
        return Forward<Self, Fn>();
    }

protected:
    DualInterface(IUnknown* identity, const IID& iid, const wchar_t* errorSource)
        : dual_(Table<Members>{}, static_cast<Self&>(*this), Bound(), identity, iid, errorSource) {}
    IDispatch* DualInterfacePointer() { return dual_.Interface(); }

private:
    static const Bindings& Bound() {
        static constexpr Bindings bindings = Self::MakeBindings();
        static_assert(BindsInOrder(Members, bindings), "one binding per member, in table order");
        return bindings;
    }
    DualDispatch dual_;
};

}  // namespace tavrin::com
