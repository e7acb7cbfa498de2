// The table-driven dispatcher with a small object of its own: argument counts and
// types, omitted optionals and their defaults, writes into by-reference arguments,
// run-time errors, names, and the same members called early-bound through the vtable
// made from the table.
#include <gtest/gtest.h>
#include <windows.h>
#include <olectl.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/com/Dispatch.h"
#include "common/com/DualDispatch.h"
#include "common/com/Variant.h"

using namespace tavrin;
using namespace tavrin::com;

namespace {

// An arbitrary identifier for the test interface; QueryInterface answers it with the dual
// interface.
const IID kSampleIid = {0x6E2B4C1D, 0x33A0, 0x4F7E, {0x8C, 0x11, 0x0B, 0x5D, 0x72, 0x90, 0x14, 0x01}};

// The numbering starts at 1, so kTitle is 2 and kHandle is 9. kHandle + 100, which is 109, names
// no member.
enum : DISPID { kCount = 1, kTitle, kPicture, kPlace, kInsert, kCaption, kFind, kSwap, kHandle, kRemove, kThrow };

// ISample's slots follow this table's order, so reordering entries here means reordering ISample
// too. A property gives a get and a put slot (putref for the picture), and each method gives one
// slot. The two Handle entries give one slot each.
constexpr Member kSampleMembers[] = {
    Property(L"Count", kCount, Ty::I2),
    Property(L"Title", kTitle, Ty::Bstr),
    Property(L"Picture", kPicture, Ty::Picture),
    Property(L"Place", kPlace, Ty::Named(L"Corner")),
    Method(L"Insert", kInsert, Ty::Void, {In(L"After", Ty::I2), OptText(L"Caption", L"new"), OptBool(L"Show", true)}),
    Method(L"Caption", kCaption, Ty::Bstr, {Ref(L"Index", Ty::I2)}),
    Method(L"Find", kFind, Ty::I4, {Ref(L"Key", Ty::Bstr), Opt(L"Found", Ty::I4)}),
    Method(L"Swap", kSwap, Ty::Void, {Ref(L"A", Ty::I4), Ref(L"B", Ty::Bstr)}),
    {L"Handle", kHandle, Kind::PropGet, Ty::I4},
    {L"Handle", kHandle, Kind::PropPut, Ty::I4},
    Method(L"Remove", kRemove, Ty::Void, {Ref(L"Index", Ty::I4)}),
    Method(L"Throw", kThrow, Ty::I4, {In(L"How", Ty::I2)}),
};

}  // namespace

// The same interface as a C++ caller compiled against its header sees it. Outside the
// unnamed namespace: the compiler must not conclude that nothing implements it.
struct ISample : public IDispatch {
    // In each slot, an In argument is passed by value, and Ref and Opt arguments are passed as
    // pointers. A member with a result gets a trailing out pointer, and the Corner enum travels as
    // LONG.
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT* v) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Count(SHORT v) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Title(BSTR* v) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Title(BSTR v) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp** v) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_Picture(IPictureDisp* v) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Place(LONG* v) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Place(LONG v) = 0;
    // A null caption or show pointer means that optional was omitted.
    virtual HRESULT STDMETHODCALLTYPE Insert(SHORT after, BSTR* caption, VARIANT_BOOL* show) = 0;
    virtual HRESULT STDMETHODCALLTYPE Caption(SHORT* index, BSTR* v) = 0;
    virtual HRESULT STDMETHODCALLTYPE Find(BSTR* key, LONG* found, LONG* v) = 0;
    virtual HRESULT STDMETHODCALLTYPE Swap(LONG* a, BSTR* b) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Handle(LONG* v) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Handle(LONG v) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(LONG* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE Throw(SHORT how, LONG* v) = 0;
};

namespace {

// The stack-held object exposes IUnknown itself. IDispatch and kSampleIid are answered with the
// table-driven interface from DualInterfacePointer.
class Sample final : public IUnknown, public DualInterface<Sample, kSampleMembers> {
public:
    // The third argument is the name that later shows up as the EXCEPINFO source of a late-bound
    // error.
    Sample() : DualInterface(this, kSampleIid, L"Sample.Object") {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown) *out = static_cast<IUnknown*>(this);
        else if (iid == IID_IDispatch || iid == kSampleIid) *out = DualInterfacePointer();
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The count only records who holds the object; Release never deletes the stack object.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }

    IDispatch* Disp() { return DualInterfacePointer(); }
    // The interface as an early-bound caller gets it: through QueryInterface.
    ISample* Early() {
        void* p = nullptr;
        QueryInterface(kSampleIid, &p);
        Release();
        return static_cast<ISample*>(p);
    }

    // Starts at 1 for the test's own hold on the object.
    ULONG refs = 1;
    short count = 0;
    std::wstring title;
    ComPtr<IPictureDisp> picture;
    long place = 0, handle = 0;
    std::vector<std::wstring> log;

    // Each Binding pairs a DISPID with a get-or-method handler and a put handler. kHandle has two
    // bindings, a get only and a put only, matching its two table entries. Indices count
    // first-first, and ValueIndex is where a put's value sits.
    static constexpr Bindings MakeBindings() {
        using B = Binding;
        return {{
            B{kCount, [](Sample& s, Call& c) { c.Return(s.count); return S_OK; },
              [](Sample& s, Call& c) { s.count = c.I2(c.ValueIndex()); return S_OK; }},
            B{kTitle, [](Sample& s, Call& c) { c.Return(s.title); return S_OK; },
              [](Sample& s, Call& c) { s.title = c.Str(c.ValueIndex()); return S_OK; }},
            B{kPicture,
              [](Sample& s, Call& c) {
                  c.Return(static_cast<IDispatch*>(s.picture.Get()));
                  return S_OK;
              },
              [](Sample& s, Call& c) { s.picture = c.Object<IPictureDisp>(c.ValueIndex()); return S_OK; }},
            B{kPlace, [](Sample& s, Call& c) { c.Return(s.place); return S_OK; },
              [](Sample& s, Call& c) { s.place = c.I4(c.ValueIndex()); return S_OK; }},
            B{kInsert,
              [](Sample& s, Call& c) {
                  // Logs "After|Caption|T or F|given or default". For example, Insert(1) with
                  // nothing else logs "1|new|T|default": Str(1) falls back to "new", and Has(1)
                  // reports whether Caption was supplied.
                  s.log.push_back(std::to_wstring(c.I2(0)) + L"|" + c.Str(1) + L"|" + (c.Bool(2) ? L"T" : L"F") +
                                  (c.Has(1) ? L"|given" : L"|default"));
                  return S_OK;
              }},
            B{kCaption,
              [](Sample&, Call& c) {
                  c.Return(L"#" + std::to_wstring(c.I2(0)));
                  return S_OK;
              }},
            B{kFind,
              [](Sample&, Call& c) {
                  // The key comes back upper-cased; Found, when given, receives its length.
                  std::wstring key = c.Str(0);
                  for (auto& ch : key) ch = static_cast<wchar_t>(towupper(ch));
                  // WriteBack reaches only a by-reference argument; a by-value one is left as it
                  // was.
                  c.WriteBack(0, Variant(key));
                  if (c.Has(1)) c.WriteBack(1, Variant(static_cast<long>(key.size())));
                  c.Return(static_cast<long>(key.size()));
                  return S_OK;
              }},
            B{kSwap,
              [](Sample&, Call& c) {
                  // Both values are read before either write, so the second read never sees the
                  // first write.
                  const long a = c.I4(0);
                  const std::wstring b = c.Str(1);
                  c.WriteBack(0, Variant(b));
                  c.WriteBack(1, Variant(a));
                  return S_OK;
              }},
            B{kHandle, [](Sample& s, Call& c) { c.Return(s.handle * 2); return S_OK; }, nullptr},
            B{kHandle, nullptr, [](Sample& s, Call& c) { s.handle = c.I4(c.ValueIndex()); return S_OK; }},
            B{kRemove,
              [](Sample&, Call& c) { return c.I4(0) < 0 ? kErrSubscriptOutOfRange : S_OK; }},
            // A member whose work throws half-way: memory, a library's error, anything.
            B{kThrow,
              [](Sample& s, Call& c) {
                  // count is raised before the switch, so every call counts, thrown or not; the
                  // throwing test relies on this.
                  ++s.count;
                  switch (c.I2(0)) {
                      // Expected outcomes: bad_alloc becomes E_OUTOFMEMORY. runtime_error becomes
                      // DISP_E_EXCEPTION with its message as the description. The thrown int gets
                      // a generic description.
                      case 1: throw std::bad_alloc();
                      case 2: throw std::runtime_error("disk full");
                      case 3: throw 42;
                      default: c.Return(7L); return S_OK;
                  }
              }},
        }};
    }

};

// A plain VT_I2 owns nothing, so the tests never clear it.
VARIANT Val(short x) {
    VARIANT v;
    V_VT(&v) = VT_I2;
    V_I2(&v) = x;
    return v;
}
VARIANT Missing() {
    VARIANT v;
    V_VT(&v) = VT_ERROR;
    V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
    return v;
}

// Invoke with the arguments in declaration order; EXCEPINFO and the error index kept.
struct Late {
    // d is borrowed. argErr is preset to 99 and not reset between calls, so it holds the last
    // index Invoke wrote.
    IDispatch* d;
    EXCEPINFO ei{};
    UINT argErr = 99;
    ~Late() { Clear(); }
    // Frees the three BSTRs, then zeroes ei so a second Clear, or the destructor, frees nothing
    // twice.
    void Clear() {
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
        ei = EXCEPINFO{};
    }
    HRESULT Call(DISPID id, WORD flags, std::vector<VARIANT> inOrder, VARIANT* result = nullptr) {
        Clear();
        // Reversed into DISPPARAMS order: the last argument first.
        std::vector<VARIANT> rev(inOrder.rbegin(), inOrder.rend());
        // A put's value must be the named argument DISPID_PROPERTYPUT. named lives on this frame,
        // so dp points at it only for the call.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS dp{rev.empty() ? nullptr : rev.data(), nullptr, static_cast<UINT>(rev.size()), 0};
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            dp.rgdispidNamedArgs = &named;
            dp.cNamedArgs = 1;
        }
        // The argument VARIANTs are bitwise copies; Call frees none of them, and whatever they
        // hold stays owned by the caller.
        return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result, &ei, &argErr);
    }
};

TEST(DualDispatchTest, PropertiesByPutAndGetCoercedToTheirTypes) {
    Sample s;
    Late l{s.Disp()};
    // The Variant temporary lives to the end of the full expression, so the BSTR copied into the
    // argument list stays valid through Invoke.
    ASSERT_EQ(l.Call(kCount, DISPATCH_PROPERTYPUT, {*Variant(L"12").get()}), S_OK) << "text holding a number";
    EXPECT_EQ(s.count, 12);
    Variant v;
    ASSERT_EQ(l.Call(kCount, DISPATCH_PROPERTYGET, {}, v.put()), S_OK);
    EXPECT_EQ(v.vt(), VT_I2);
    EXPECT_EQ(v.ToLong(), 12);
    // DISPATCH_METHOD on a property is answered as a read.
    ASSERT_EQ(l.Call(kCount, DISPATCH_METHOD, {}, v.put()), S_OK) << "a read as a method call";
    EXPECT_EQ(v.ToLong(), 12);
    ASSERT_EQ(l.Call(kTitle, DISPATCH_PROPERTYPUT, {*Variant(3.0).get()}), S_OK) << "a number where text goes";
    EXPECT_EQ(s.title, L"3");
    // An enum travels as a 32-bit number.
    ASSERT_EQ(l.Call(kPlace, DISPATCH_PROPERTYPUT, {Val(2)}), S_OK);
    ASSERT_EQ(l.Call(kPlace, DISPATCH_PROPERTYGET, {}, v.put()), S_OK);
    EXPECT_EQ(v.vt(), VT_I4);
    EXPECT_EQ(v.ToLong(), 2);
    // A separate get and put under one identifier.
    ASSERT_EQ(l.Call(kHandle, DISPATCH_PROPERTYPUT, {*Variant(21L).get()}), S_OK);
    ASSERT_EQ(l.Call(kHandle, DISPATCH_PROPERTYGET, {}, v.put()), S_OK);
    // 21 is stored, and the get handler doubles it to 42.
    EXPECT_EQ(v.ToLong(), 42);
}

TEST(DualDispatchTest, RefusalsNameTheFault) {
    Sample s;
    Late l{s.Disp()};
    EXPECT_EQ(l.Call(kInsert, DISPATCH_METHOD, {}), DISP_E_BADPARAMCOUNT) << "After is required";
    EXPECT_EQ(l.Call(kInsert, DISPATCH_METHOD, {Val(1), Val(2), Val(3), Val(4)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(l.Call(kCount, DISPATCH_PROPERTYGET, {Val(1)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(l.Call(kCount, DISPATCH_PROPERTYPUT, {}), DISP_E_BADPARAMCOUNT);
    // "maybe" cannot become Show's boolean. Show is last of three, so argErr is 0.
    EXPECT_EQ(l.Call(kInsert, DISPATCH_METHOD, {Val(1), *Variant(L"x").get(), *Variant(L"maybe").get()}),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(l.argErr, 0u) << "the last argument, counted from the end";
    EXPECT_EQ(l.Call(kInsert, DISPATCH_METHOD, {*Variant(L"abc").get()}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(l.argErr, 0u);
    // 70000 is above a short's 32767.
    EXPECT_EQ(l.Call(kInsert, DISPATCH_METHOD, {*Variant(70000L).get()}), DISP_E_OVERFLOW);
    EXPECT_EQ(l.Call(kInsert, DISPATCH_METHOD, {Missing()}), DISP_E_TYPEMISMATCH) << "a required one omitted";
    EXPECT_EQ(l.Call(kPicture, DISPATCH_PROPERTYPUT, {*Variant(L"not a picture").get()}), DISP_E_TYPEMISMATCH);
    // Insert is a method, and a put finds no put handler for it.
    EXPECT_EQ(l.Call(kInsert, DISPATCH_PROPERTYPUT, {Val(1)}), DISP_E_MEMBERNOTFOUND) << "no put of a method";
    EXPECT_EQ(l.Call(kHandle + 100, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(s.log.empty()) << "no handler ran";
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The riid must be IID_NULL; the interface's own identifier is refused. The null result,
    // EXCEPINFO and error pointers are accepted.
    EXPECT_EQ(s.Disp()->Invoke(kCount, kSampleIid, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    // A named argument other than a put's value.
    VARIANT arg = Val(1);
    // DISPID 0 names After; only a put's value may be named.
    DISPID name = 0;
    DISPPARAMS named{&arg, &name, 1, 1};
    EXPECT_EQ(s.Disp()->Invoke(kInsert, IID_NULL, 0, DISPATCH_METHOD, &named, nullptr, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
}

TEST(DualDispatchTest, OmittedOptionalsTakeTheirDefaults) {
    Sample s;
    Late l{s.Disp()};
    ASSERT_EQ(l.Call(kInsert, DISPATCH_METHOD, {Val(1)}), S_OK);
    // Caption is omitted, so it takes "new" and Has(1) is false; Show is given as false.
    ASSERT_EQ(l.Call(kInsert, DISPATCH_METHOD, {Val(2), Missing(), *Variant(false).get()}), S_OK);
    ASSERT_EQ(l.Call(kInsert, DISPATCH_METHOD, {Val(3), *Variant(L"given").get()}), S_OK);
    // An omitted marker reached through a by-reference Variant counts as omitted too.
    VARIANT inner = Missing();
    VARIANT byRefMissing;
    V_VT(&byRefMissing) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&byRefMissing) = &inner;
    ASSERT_EQ(l.Call(kInsert, DISPATCH_METHOD, {Val(4), byRefMissing}), S_OK) << "omitted inside a Variant";
    EXPECT_EQ(s.log, (std::vector<std::wstring>{L"1|new|T|default", L"2|new|F|default", L"3|given|T|given",
                                                L"4|new|T|default"}));
}

TEST(DualDispatchTest, ByReferenceArgumentsReceiveWhatTheMemberWrites) {
    Sample s;
    Late l{s.Disp()};
    BSTR key = SysAllocString(L"sun");
    LONG found = 0;
    VARIANT a[2];
    V_VT(&a[0]) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&a[0]) = &key;
    V_VT(&a[1]) = VT_I4 | VT_BYREF;
    V_I4REF(&a[1]) = &found;
    Variant r;
    // The combined method and get flags are accepted for a method.
    ASSERT_EQ(l.Call(kFind, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {a[0], a[1]}, r.put()), S_OK);
    EXPECT_STREQ(key, L"SUN");
    // "SUN" has 3 characters, written into Found and returned.
    EXPECT_EQ(found, 3);
    EXPECT_EQ(r.ToLong(), 3);
    // By value: nothing to write into, and nothing breaks.
    ASSERT_EQ(l.Call(kFind, DISPATCH_METHOD, {*Variant(L"moon").get()}, r.put()), S_OK);
    EXPECT_EQ(r.ToLong(), 4);
    // A Variant variable takes the value's own type; a typed one is converted.
    VARIANT slot;
    VariantInit(&slot);
    VARIANT x[2];
    V_VT(&x[0]) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&x[0]) = &slot;
    BSTR number = SysAllocString(L"7");
    V_VT(&x[1]) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&x[1]) = &number;
    V_VT(&slot) = VT_I4;
    V_I4(&slot) = 5;
    ASSERT_EQ(l.Call(kSwap, DISPATCH_METHOD, {x[0], x[1]}), S_OK);
    ASSERT_EQ(V_VT(&slot), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&slot), L"7");
    EXPECT_STREQ(number, L"5");
    VariantClear(&slot);
    SysFreeString(number);
    SysFreeString(key);
}

TEST(DualDispatchTest, RunTimeErrorsArriveAsExceptions) {
    Sample s;
    Late l{s.Disp()};
    ASSERT_EQ(l.Call(kRemove, DISPATCH_METHOD, {*Variant(-1L).get()}), DISP_E_EXCEPTION);
    // The handler's error code arrives in scode, with a description and the object's name as
    // source. Early-bound, the vtable test below gets the code itself.
    EXPECT_EQ(l.ei.scode, static_cast<SCODE>(0x800A0009));
    EXPECT_STREQ(l.ei.bstrDescription, L"Subscript out of range");
    EXPECT_STREQ(l.ei.bstrSource, L"Sample.Object");
    ASSERT_EQ(l.Call(kRemove, DISPATCH_METHOD, {*Variant(1L).get()}), S_OK);
}

TEST(DualDispatchTest, NamesAreFoundCaseBlindWithTheirArguments) {
    Sample s;
    DISPID ids[3] = {};
    LPOLESTR names[3] = {const_cast<LPOLESTR>(L"insert"), const_cast<LPOLESTR>(L"SHOW"),
                         const_cast<LPOLESTR>(L"After")};
    // The first name is the member. Later names map to their argument positions: SHOW is 2 and
    // After is 0.
    ASSERT_EQ(s.Disp()->GetIDsOfNames(IID_NULL, names, 3, 0, ids), S_OK);
    EXPECT_EQ(ids[0], kInsert);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 0);
    names[1] = const_cast<LPOLESTR>(L"Nowhere");
    // An unknown name still fills the known ones. Its own slot gets DISPID_UNKNOWN.
    EXPECT_EQ(s.Disp()->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], kInsert);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    names[0] = const_cast<LPOLESTR>(L"Nothing");
    EXPECT_EQ(s.Disp()->GetIDsOfNames(IID_NULL, names, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    // The table-only lookup is case-blind too.
    EXPECT_EQ(IdOfMember(kSampleMembers, L"HANDLE"), kHandle);
}

TEST(DualDispatchTest, TheVtableReachesTheSameHandlers) {
    Sample s;
    ISample* e = s.Early();
    ASSERT_EQ(e->put_Count(7), S_OK);
    SHORT count = 0;
    ASSERT_EQ(e->get_Count(&count), S_OK);
    EXPECT_EQ(count, 7);
    // A null result pointer is refused before any handler runs.
    EXPECT_EQ(e->get_Count(nullptr), E_POINTER);
    BSTR title = SysAllocString(L"订单");
    // put_Title does not take the caller's BSTR, which is freed right after.
    ASSERT_EQ(e->put_Title(title), S_OK);
    SysFreeString(title);
    title = nullptr;
    ASSERT_EQ(e->get_Title(&title), S_OK);
    EXPECT_STREQ(title, L"订单");
    SysFreeString(title);
    ASSERT_EQ(e->put_Place(-1), S_OK);
    LONG place = 0;
    ASSERT_EQ(e->get_Place(&place), S_OK);
    EXPECT_EQ(place, -1);

    // Optional pointers left null take their defaults; a given text is read.
    BSTR cap = SysAllocString(L"given");
    VARIANT_BOOL show = VARIANT_FALSE;
    // Null optional pointers take the table's defaults: "new" and true.
    ASSERT_EQ(e->Insert(5, nullptr, nullptr), S_OK);
    ASSERT_EQ(e->Insert(6, &cap, &show), S_OK);
    EXPECT_EQ(s.log, (std::vector<std::wstring>{L"5|new|T|default", L"6|given|F|given"}));
    SysFreeString(cap);

    SHORT index = 4;
    BSTR got = nullptr;
    ASSERT_EQ(e->Caption(&index, &got), S_OK);
    EXPECT_STREQ(got, L"#4");
    SysFreeString(got);
    // A null pointer for a required Ref argument, and a null result pointer, both answer
    // E_POINTER.
    EXPECT_EQ(e->Caption(nullptr, &got), E_POINTER) << "a required argument";
    EXPECT_EQ(e->Caption(&index, nullptr), E_POINTER) << "the result";

    BSTR key = SysAllocString(L"abc");
    LONG found = 0, length = 0;
    ASSERT_EQ(e->Find(&key, &found, &length), S_OK);
    EXPECT_STREQ(key, L"ABC");
    EXPECT_EQ(found, 3);
    EXPECT_EQ(length, 3);
    ASSERT_EQ(e->Find(&key, nullptr, &length), S_OK) << "Found omitted";
    SysFreeString(key);

    ASSERT_EQ(e->put_Handle(5), S_OK);
    LONG h = 0;
    ASSERT_EQ(e->get_Handle(&h), S_OK);
    // Put 5, and the get handler's doubling gives 10.
    EXPECT_EQ(h, 10);

    // The picture: the object put by reference comes back as its own interface.
    PICTDESC pd{sizeof(PICTDESC), PICTYPE_NONE, {}};
    ComPtr<IPictureDisp> pic;
    // PICTYPE_NONE makes an empty picture object, enough to test passing a reference.
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, pic.PutVoid()), S_OK);
    ASSERT_EQ(e->putref_Picture(pic.Get()), S_OK);
    EXPECT_EQ(s.picture.Get(), pic.Get());
    IPictureDisp* back = nullptr;
    // The returned picture carries a reference, which the test releases.
    ASSERT_EQ(e->get_Picture(&back), S_OK);
    EXPECT_EQ(back, pic.Get());
    if (back) back->Release();

    // A run-time error is the HRESULT itself.
    LONG bad = -1;
    EXPECT_EQ(e->Remove(&bad), kErrSubscriptOutOfRange);

    // IUnknown of the interface is the object's.
    const ULONG before = s.refs;
    IUnknown* unk = nullptr;
    ASSERT_EQ(e->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    EXPECT_EQ(unk, static_cast<IUnknown*>(&s));
    EXPECT_EQ(s.refs, before + 1);
    // Balances the reference the IUnknown query added.
    e->Release();
}

}  // namespace

// An exception inside a member never reaches the caller: it arrives as an error result,
// late- and early-bound alike, and the object answers the next call as before.
TEST(DualDispatchTest, AMemberThatThrowsReturnsAnError) {
    struct Case {
        short how;
        HRESULT late;
        const wchar_t* text;  // the exception's description, when late is DISP_E_EXCEPTION
        HRESULT early;
    };
    const Case cases[] = {
        {1, E_OUTOFMEMORY, nullptr, E_OUTOFMEMORY},
        {2, DISP_E_EXCEPTION, L"disk full", DISP_E_EXCEPTION},
        {3, DISP_E_EXCEPTION, L"Application-defined or object-defined error", DISP_E_EXCEPTION},
    };
    // Each case uses a fresh Sample, so count starts at 0. The late call, the early call and the
    // good call raise it to 3.
    for (const Case& k : cases) {
        Sample s;
        Late l{s.Disp()};
        Variant v;
        EXPECT_EQ(l.Call(kThrow, DISPATCH_METHOD, {Val(k.how)}, v.put()), k.late) << k.how;
        if (k.text) {
            EXPECT_STREQ(l.ei.bstrDescription, k.text);
            EXPECT_STREQ(l.ei.bstrSource, L"Sample.Object");
        }
        LONG r = 0;
        EXPECT_EQ(s.Early()->Throw(k.how, &r), k.early) << k.how;
        // Still working: the next calls reach their members.
        ASSERT_EQ(l.Call(kThrow, DISPATCH_METHOD, {Val(0)}, v.put()), S_OK);
        EXPECT_EQ(v.ToLong(), 7);
        // Late::Call cleared ei first, so a null here means the successful call wrote no
        // description.
        EXPECT_EQ(l.ei.bstrDescription, nullptr) << "no description left over from the failure";
        EXPECT_EQ(s.count, 3);
        ASSERT_EQ(l.Call(kCount, DISPATCH_PROPERTYPUT, {Val(5)}), S_OK);
        EXPECT_EQ(s.count, 5);
    }
}

// A by-reference argument whose pointer is null holds no value to read, whatever its
// type: it is refused like a value of the wrong type, no handler runs, and the object
// takes the next call as before.
TEST(DualDispatchTest, ANullByReferencePointerIsRefusedForEveryKind) {
    // A by-reference VARIANT whose pointer is null, of any base type.
    const auto nullRef = [](VARTYPE vt) {
        VARIANT v;
        V_VT(&v) = vt | VT_BYREF;
        V_BYREF(&v) = nullptr;
        return v;
    };
    // A null object reached through a non-null by-reference Variant.
    VARIANT innerNull = nullRef(VT_DISPATCH);
    VARIANT holdingNull;
    V_VT(&holdingNull) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&holdingNull) = &innerNull;
    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<VARIANT> args;
        // For Swap's first of two arguments the index is 2 - 1 - 0 = 1.
        UINT argErr;  // counted from the last argument
    };
    const Case cases[] = {
        {"object put", kPicture, DISPATCH_PROPERTYPUT, {nullRef(VT_DISPATCH)}, 0},
        {"object put by reference", kPicture, DISPATCH_PROPERTYPUTREF, {nullRef(VT_DISPATCH)}, 0},
        {"unknown", kPicture, DISPATCH_PROPERTYPUTREF, {nullRef(VT_UNKNOWN)}, 0},
        {"variant", kPicture, DISPATCH_PROPERTYPUT, {nullRef(VT_VARIANT)}, 0},
        {"variant holding a null object", kPicture, DISPATCH_PROPERTYPUT, {holdingNull}, 0},
        {"16-bit number", kCount, DISPATCH_PROPERTYPUT, {nullRef(VT_I2)}, 0},
        {"text", kTitle, DISPATCH_PROPERTYPUT, {nullRef(VT_BSTR)}, 0},
        {"enum", kPlace, DISPATCH_PROPERTYPUT, {nullRef(VT_I4)}, 0},
        {"text argument", kFind, DISPATCH_METHOD, {nullRef(VT_BSTR)}, 0},
        {"optional flag", kInsert, DISPATCH_METHOD, {Val(1), Missing(), nullRef(VT_BOOL)}, 0},
        {"first of two", kSwap, DISPATCH_METHOD, {nullRef(VT_I4), *Variant(L"b").get()}, 1},
        {"variant argument", kInsert, DISPATCH_METHOD, {nullRef(VT_VARIANT)}, 0},
    };
    // One Sample serves every case, so the checks after the loop show that no refusal changed its
    // state.
    Sample s;
    Late l{s.Disp()};
    for (const Case& k : cases) {
        Variant r;
        EXPECT_EQ(l.Call(k.id, k.flags, k.args, r.put()), DISP_E_TYPEMISMATCH) << k.what;
        EXPECT_EQ(l.argErr, k.argErr) << k.what;
    }
    EXPECT_TRUE(s.log.empty()) << "no handler ran";
    EXPECT_EQ(s.picture.Get(), nullptr);
    EXPECT_EQ(s.count, 0);
    // A picture that is there, by reference, is taken.
    PICTDESC pd{sizeof(PICTDESC), PICTYPE_NONE, {}};
    ComPtr<IPictureDisp> pic;
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, pic.PutVoid()), S_OK);
    IDispatch* given = pic.Get();
    VARIANT byRef;
    V_VT(&byRef) = VT_DISPATCH | VT_BYREF;
    // The by-reference VARIANT points at given, which holds the picture.
    V_DISPATCHREF(&byRef) = &given;
    ASSERT_EQ(l.Call(kPicture, DISPATCH_PROPERTYPUTREF, {byRef}), S_OK);
    EXPECT_EQ(s.picture.Get(), pic.Get());
}
