#include "Event.h"
#include "EventMapper.h"

#include "Contact.h"

TDomainObjectPtr<TEvent> TEvent::Create(int32_t /*AAnniversaryContactID*/, TAnniversaryType /*AAnniversaryType*/,
                                        bool /*AOnline*/)
{
    throw EInvalidOperation(QStringLiteral("Birthday and anniversary events are not available yet"));
}

TDomainObjectPtr<TEvent> TEvent::CreateRemindingAnniversaryEvent(TContact* /*AContact*/,
                                                                 TAnniversaryType /*AAnniversaryType*/,
                                                                 int64_t /*ARemindBeforeMinutes*/, bool /*AOnline*/)
{
    throw EInvalidOperation(QStringLiteral("Birthday and anniversary events are not available yet"));
}

void TEvent::SetAsRemindingAnniversaryEvent(TContact* /*AContact*/, TAnniversaryType /*AAnniversaryType*/,
                                            int64_t /*ARemindBeforeMinutes*/)
{
    throw EInvalidOperation(QStringLiteral("Birthday and anniversary events are not available yet"));
}

void TEventMapper::InsertAnniversaryEvent(TContact* AContact, TAnniversaryType AAnniversaryType,
                                          int64_t ARemindBeforeMinutes)
{
    UpdateAnniversaryEvent(AContact, AAnniversaryType, ARemindBeforeMinutes);
}

void TEventMapper::UpdateAnniversaryEvent(TContact* /*AContact*/, TAnniversaryType /*AAnniversaryType*/,
                                          int64_t /*ARemindBeforeMinutes*/)
{
    throw EInvalidOperation(QStringLiteral("Birthday and anniversary events are not available yet"));
}

void TEventMapper::DeleteAnniversaryEvent(TContact* /*AContact*/, TAnniversaryType /*AAnniversaryType*/)
{
    throw EInvalidOperation(QStringLiteral("Birthday and anniversary events are not available yet"));
}
