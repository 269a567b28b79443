#include "DomainTestSupport.h"
#include "qvProcTypes.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class TTag : public TObject {};

// A record of each shape calls its procedure with the stored argument, and
// Call takes the first procedure set in the fixed order.
TEST(ProcCaller, EachShapeIsCalledWithItsStoredArgument)
{
    TDomainTestEnvironment env;
    QStringList calls;
    TTag tag;
    TDomainObjectPtr<TTestItem> item = TTestItem::Create(NullID, false);

    struct TCase {
        const char* Name;
        TCallProcInfo Info;
        QString Expected;
    };
    const QList<TCase> cases = {
        {"no parameter", TProcCaller::GetCallProcInfo(TProc([&] { calls << QStringLiteral("none"); })),
         QStringLiteral("none")},
        {"integer", TProcCaller::GetCallProcInfo(TIntParaProc([&](int32_t v) { calls << QString::number(v); }), -7),
         QStringLiteral("-7")},
        {"object",
         TProcCaller::GetCallProcInfo(TObjParaProc([&](TObject* o) { calls << (o == &tag ? "tag" : "other"); }), &tag),
         QStringLiteral("tag")},
        {"domain object",
         TProcCaller::GetCallProcInfo(
             TDomainObjParaProc([&](TDomainObject* o) { calls << (o == item.get() ? "item" : "other"); }), item.get()),
         QStringLiteral("item")},
        {"variant",
         TProcCaller::GetCallProcInfo(TVarParaProc([&](const QVariant& v) { calls << v.toString(); }),
                                      QVariant(QStringLiteral("text"))),
         QStringLiteral("text")},
    };
    for (const TCase& c : cases) {
        calls.clear();
        TProcCaller::Call(c.Info);
        EXPECT_EQ(calls, QStringList{c.Expected}) << c.Name;
    }

    // A cleared record calls nothing.
    calls.clear();
    TProcCaller::Call(TCallProcInfo());
    EXPECT_TRUE(calls.isEmpty());

    // With two procedures set, the earlier one in the order wins; the stored
    // argument of the record, not a later change of the caller's variable, is used.
    int32_t value = 5;
    TCallProcInfo both =
        TProcCaller::GetCallProcInfo(TIntParaProc([&](int32_t v) { calls << QString::number(v); }), value);
    value = 6;
    both.ProcVarPara = [&](const QVariant&) { calls << QStringLiteral("variant"); };
    TProcCaller::Call(both);
    EXPECT_EQ(calls, QStringList{QStringLiteral("5")});
}

} // namespace
