/*
 * Registers three scenes of the contact form, each built by opening a route in the shell. The
 * invalid one adds a second step that types into the form and runs its validation; the edit one
 * first writes the contact that its route names.
 */
#include "scene_registry.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/contacts/ui/screens/add_edit_contact_screen.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QCoreApplication>

// The contact form: empty, refusing a blank name and an amount that is no number, and editing
// a supplier who is also a customer.
void registerContactFormScenes(SceneRegistry &registry)
{
    registry.add({u"contact-form-add"_qs, [](SceneContext &context) { return shellAt(context, u"/contacts/add"_qs); }});
    registry.add({u"contact-form-invalid"_qs,
                  [](SceneContext &context) { return shellAt(context, u"/contacts/add"_qs); },
                  [](QWidget &shell) {
                      // The name stays untouched, so one validation call meets both a blank name
                      // and the typed amount. The call is made for its effect on the form and its
                      // result dropped; the event passes then let the window catch up.
                      auto *form = shell.findChild<AddEditContactScreen *>();
                      form->balanceField()->controller()->setText(u"1,250"_qs);
                      (void)form->validatedFields();
                      for (int i = 0; i < 5; ++i)
                          QCoreApplication::processEvents();
                  }});
    registry.add({u"contact-form-edit"_qs, [](SceneContext &context) {
                      const bool ar = context.language == u"ar";
                      ContactsCompanion row = ContactsCompanion::insert(
                          u"cf-oud"_qs, ar ? u"مؤسسة بيت العود التجارية"_qs : u"Oud House Trading Est."_qs);
                      row.phone = u"012 655 0099"_qs;
                      row.email = u"orders@oudhouse.test"_qs;
                      row.address = ar ? u"طريق الملك فهد، حي العليا\nالرياض"_qs : u"King Fahd Rd, Olaya\nRiyadh"_qs;
                      row.taxNumber = u"300512874600003"_qs;
                      row.isCustomer = true;
                      row.isSupplier = true;
                      row.balance = -18420.75;
                      row.serverId = u"77"_qs;
                      row.synced = true;
                      // The row has to be stored before the route opens, because the path ends in
                      // the same id, cf-oud. Waiting here makes sure the insert has finished.
                      auto inserted = context.scope.appDatabase().insert(row);
                      QCoro::waitFor(inserted);
                      return shellAt(context, u"/contacts/edit/cf-oud"_qs);
                  }});
}
