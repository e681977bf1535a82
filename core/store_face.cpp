// Removal of a customer's face data.

#include "core/store.h"

#include "base/clock.h"

// Deletes a customer's face templates and logs the deletion in one transaction, so neither is
// stored without the other; a customer with no templates gets no log entry.
void BraxStore::removeFaceData(qint64 customerId)
{
    transaction([&] { removeFaceDataRows(customerId); });
}

void BraxStore::removeFaceDataRows(qint64 customerId)
{
    // Counted before the delete, because afterwards the count would be zero and nothing would be
    // logged.
    const qint64 templates =
        db().queryOne("SELECT COUNT(*) n FROM face_templates WHERE customer_id = ?", {customerId})->integer("n");
    db().exec("DELETE FROM face_templates WHERE customer_id = ?", {customerId});
    if (templates != 0)
        db().exec("INSERT INTO face_log(customer_id, kind, at) VALUES(?, 'delete', ?)", {customerId, Clock::nowMs()});
}
