// The Invoke argument helpers and the in-memory property bag.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/com/Dispatch.h"
#include "common/com/PropertyBag.h"
#include "common/com/Variant.h"

using namespace tavrin::com;

namespace {

// DISPPARAMS hold the arguments last-first; these tests name them first-first.
struct Args {
    // The arguments are stored last-first, and dp points into this vector's buffer. A copy of Args
    // would keep dp pointing at the original's vector, so each test builds one Args in place and
    // leaves it there.
    std::vector<VARIANT> v;
    DISPPARAMS dp{};
    // Args({a, b, c}) stores v = {c, b, a}, so rgvarg[0] is the last argument c and dp.cArgs is 3.
    explicit Args(std::vector<VARIANT> inOrder) : v(inOrder.rbegin(), inOrder.rend()) {
        dp.rgvarg = v.data();
        dp.cArgs = static_cast<UINT>(v.size());
    }
};

// A VT_ERROR holding DISP_E_PARAMNOTFOUND is how an Automation caller marks an omitted optional
// argument.
VARIANT Missing() {
    VARIANT v;
    V_VT(&v) = VT_ERROR;
    V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
    return v;
}

// A stored value's plain text: numbers as "%.15g" writes them, texts as they are.
TEST(VariantTextTest, NumbersReadAsTheCLibraryPrintsThemAndTextsAsStored) {
    // The list mixes exact halves, whole numbers, zero and negatives with values that have no
    // exact binary form (0.1, 2.675, 0.1 + 0.2). It also has exponents past the 15-digit limit,
    // where %g switches to exponent notation (1e-5, 1e15, 1e16), a number above the 32-bit range
    // and the smallest denormal. 0.1 + 0.2 prints with 15 digits as "0.3".
    for (double d : {12.5, 3.0, 0.0, -0.5, 0.1, 2.675, 1e-5, 123456789.123456789, 1e15, 1e16, 0.1 + 0.2, 2147483648.0,
                     -98765.4321, 5e-324}) {
        wchar_t expected[64];
        // The expected text comes from the C library for each value, so Text is held to agree with
        // swprintf rather than to fixed strings.
        std::swprintf(expected, 64, L"%.15g", d);
        EXPECT_EQ(Variant(d).Text(), expected) << d;
    }
    EXPECT_EQ(Variant(12.5).Text(), L"12.5");
    EXPECT_EQ(Variant(L"北京,客户").Text(), L"北京,客户");
    // Three characters with a null in the middle: Text must keep the stored length instead of
    // stopping at the first null.
    EXPECT_EQ(Variant(std::wstring_view(L"a\0b", 3)).Text(), std::wstring(L"a\0b", 3));
    EXPECT_EQ(Variant(static_cast<long long>(-40000)).Text(), L"-40000");
    EXPECT_EQ(Variant::Null().Text(), L"");
}

TEST(DispArgsTest, CoercesByValueAndByReference) {
    short i2 = 7;
    BSTR text = SysAllocString(L"12");
    VARIANT a, b, c;
    V_VT(&a) = VT_I2 | VT_BYREF;
    V_I2REF(&a) = &i2;
    V_VT(&b) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&b) = &text;
    V_VT(&c) = VT_R8;
    V_R8(&c) = 3.0;
    // DispArgs indexes first-first, so index 0 is a, even though a sits at rgvarg[3].
    Args args({a, b, c, Missing()});
    // Preset to 99, so any index that DispArgs writes here shows up.
    UINT err = 99;
    DispArgs d(&args.dp, &err);
    short s = 0;
    long l = 0;
    std::wstring str;
    ASSERT_EQ(d.I2(0, s), S_OK);
    EXPECT_EQ(s, 7);
    // The BSTR "12" is coerced to the long 12.
    ASSERT_EQ(d.I4(1, l), S_OK) << "text that holds a number";
    EXPECT_EQ(l, 12);
    ASSERT_EQ(d.Str(2, str), S_OK) << "a number where text is expected";
    EXPECT_EQ(str, L"3");
    // Has is false for an omitted optional (index 3) and for any index past cArgs (index 4 of
    // four).
    EXPECT_TRUE(d.Has(2));
    EXPECT_FALSE(d.Has(3)) << "an omitted optional";
    EXPECT_FALSE(d.Has(4));
    // The writes go through the by-reference pointers, into i2 and into the BSTR variable text.
    d.WriteI2(0, 42);
    d.WriteStr(1, L"back");
    // c is by value, so the write is dropped and c keeps 3.0.
    d.WriteStr(2, L"ignored");  // by value: nothing to write into
    EXPECT_EQ(i2, 42);
    EXPECT_STREQ(text, L"back");
    EXPECT_EQ(V_R8(&c), 3.0);
    SysFreeString(text);
}

TEST(DispArgsTest, BadValuesReportTheArgument) {
    VARIANT a;
    V_VT(&a) = VT_BSTR;
    V_BSTR(&a) = SysAllocString(L"not a number");
    Args args({Variant(1).Detach(), a});
    UINT err = 99;
    DispArgs d(&args.dp, &err);
    short s;
    // "not a number" cannot be coerced to a short. Index 1 of 2 is rgvarg position 2 - 1 - 1 = 0,
    // which lands in err.
    EXPECT_EQ(d.I2(1, s), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(err, 0u) << "the index counts from the last argument";
    // With two arguments present, Check(1, 1) answers DISP_E_BADPARAMCOUNT.
    EXPECT_EQ(d.Check(1, 1), DISP_E_BADPARAMCOUNT);
    // Args copied the VARIANT bitwise, so a still owns the BSTR and frees it once here.
    VariantClear(&a);
}

// A VT_VARIANT by-reference target is rewritten as VT_BSTR instead of being converted to the empty
// inner VARIANT's type. The nullptr error pointer is accepted here.
TEST(DispArgsTest, ByReferenceVariantTakesTheValuesOwnType) {
    VARIANT inner;
    VariantInit(&inner);
    VARIANT a;
    V_VT(&a) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&a) = &inner;
    Args args({a});
    DispArgs d(&args.dp, nullptr);
    d.WriteStr(0, L"Tab3");
    ASSERT_EQ(V_VT(&inner), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&inner), L"Tab3");
    // inner now owns the written BSTR.
    VariantClear(&inner);
}

TEST(PropertyBagTest, DefaultsAreNotWrittenAndReadsCoerce) {
    auto bag = MemoryPropertyBag::Create();
    // Writing a value equal to its default stores nothing and answers S_FALSE; any other value is
    // stored and answers S_OK.
    EXPECT_EQ(WriteI2(bag.Get(), L"BarWidth", 20, 20), S_FALSE);
    EXPECT_EQ(WriteI2(bag.Get(), L"TabCount", 5, 0), S_OK);
    EXPECT_EQ(WriteString(bag.Get(), L"SkinPath", L"Skin\\", L"Skin\\"), S_FALSE);
    EXPECT_EQ(WriteBool(bag.Get(), L"DelButton", false, true), S_OK);
    // Only the two non-default writes appear, in the order they were written.
    EXPECT_EQ(bag->Keys(), (std::vector<std::wstring>{L"TabCount", L"DelButton"}));
    PropertyReader r(bag.Get());
    EXPECT_EQ(r.I2(L"tabcount", 0), 5) << "keys compare case-blind";
    EXPECT_EQ(r.String(L"TabCount", L""), L"5");
    EXPECT_FALSE(r.Bool(L"DelButton", true));
    EXPECT_EQ(r.I2(L"Missing", -1), -1);
    bag->Set(L"Width", Variant(L"abc"));
    // "abc" cannot become a short, so the default 9 is returned.
    EXPECT_EQ(r.I2(L"Width", 9), 9) << "a value that cannot be coerced reads as absent";
    bag->Set(L"Height", Variant(40000L));
    // 40000 is above a short's 32767, so the default is returned here too.
    EXPECT_EQ(r.I2(L"Height", 9), 9) << "nor one too large for its type";
    EXPECT_EQ(r.Result(), S_OK) << "absent and misfit values fail nothing";
}

// A bag that answers each name as the test says, and in its own type (a text) otherwise,
// counting the reads that reach it.
class ScriptedBag final : public RefCounted, public IPropertyBag {
public:
    TAVRIN_IUNKNOWN_IMPL
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IPropertyBag) return E_NOINTERFACE;
        *out = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    // Each call counts in reads, a failing one included. A scripted name returns its HRESULT with
    // v left empty, and any other name gets the text "7".
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* v, IErrorLog*) override {
        ++reads;
        // v is initialised before any return, so a caller that clears it after a failed read finds
        // VT_EMPTY.
        VariantInit(v);
        for (const auto& [n, hr] : answers)
            if (n == name) return hr;
        V_VT(v) = VT_BSTR;
        V_BSTR(v) = SysAllocString(L"7");
        return S_OK;
    }
    STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
    // The first pair whose name matches decides the answer.
    std::vector<std::pair<std::wstring, HRESULT>> answers;
    int reads = 0;
};

// Only E_INVALIDARG says a property is absent: any other failed read is the result of the
// whole read, kept from the first one, and the reads after it answer their defaults
// without reaching the bag. Objects read the same way.
TEST(PropertyBagTest, AFailedReadIsTheResultAndEndsTheReading) {
    struct Case {
        HRESULT fault;
        bool fails;
    };
    // The first three codes end the reading. E_INVALIDARG, DISP_E_TYPEMISMATCH and DISP_E_OVERFLOW
    // are expected to leave the result at S_OK and the later reads going on.
    const Case cases[] = {{STG_E_READFAULT, true},      {E_FAIL, true},
                          {E_OUTOFMEMORY, true},        {E_INVALIDARG, false},
                          {DISP_E_TYPEMISMATCH, false}, {DISP_E_OVERFLOW, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fault);
        tavrin::ComPtr<ScriptedBag> bag;
        bag.Attach(new ScriptedBag());
        // Second returns the fault under test. Sixth returns a different failure, to show which
        // failure is kept.
        bag->answers = {{L"Second", k.fault}, {L"Sixth", STG_E_MEDIUMFULL}};
        PropertyReader r(bag.Get());
        EXPECT_EQ(r.I2(L"First", 0), 7) << "coerced from the bag's text";
        EXPECT_EQ(r.I4(L"Second", -1), -1);
        EXPECT_EQ(r.Result(), k.fails ? k.fault : S_OK);
        // The bag's text "7" reads as true; after a failure the default false is returned without
        // a read.
        EXPECT_EQ(r.Bool(L"Third", false), !k.fails);
        EXPECT_EQ(r.String(L"Fourth", L"x"), k.fails ? L"x" : L"7");
        // Fifth arrives as text, not an object, so the answer is null in both branches.
        EXPECT_EQ(r.Object(L"Fifth", IID_IFont), nullptr);
        // When Second fails, only First and Second reach the bag (2 reads). Otherwise First
        // through Fifth all do (5 reads).
        EXPECT_EQ(bag->reads, k.fails ? 2 : 5);
        // Sixth reaches the bag only when nothing has failed yet, and its STG_E_MEDIUMFULL then
        // becomes the result.
        r.I2(L"Sixth", 0);
        EXPECT_EQ(r.Result(), k.fails ? k.fault : STG_E_MEDIUMFULL) << "the first failure is kept";
    }
    tavrin::ComPtr<ScriptedBag> bag;
    bag.Attach(new ScriptedBag());
    bag->answers = {{L"Font", STG_E_READFAULT}};
    PropertyReader r(bag.Get());
    EXPECT_EQ(r.Object(L"Font", IID_IFont), nullptr);
    EXPECT_EQ(r.Result(), STG_E_READFAULT) << "an object's failed read too";
}

}  // namespace
