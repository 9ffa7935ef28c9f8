// What the sources of unit NwProp share and nothing else sees: the unit's entry-point cells, the code of its
// last client call, and the steps every operation takes with a completion code or a connection.
#pragma once

#include <cstdint>
#include <string>

#include <kavel/client/binding.h>
#include <kavel/client/bindery_records.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwclient.h>
#include <kavel/client/records.h>
#include <kavel/client/result.h>

namespace NwProp::cells {

inline KAVEL_CELL(NWCreateObject);
inline KAVEL_CELL(NWDeleteObject);
inline KAVEL_CELL(NWRenameObject);
inline KAVEL_CELL(NWChangeObjectPassword);
inline KAVEL_CELL(NWChangeObjectSecurity);
inline KAVEL_CELL(NWCreateProperty);
inline KAVEL_CELL(NWDeleteProperty);
inline KAVEL_CELL(NWChangePropertySecurity);
inline KAVEL_CELL(NWScanObject);
inline KAVEL_CELL(NWScanProperty);
inline KAVEL_CELL(NWReadPropertyValue);
inline KAVEL_CELL(NWWritePropertyValue);
inline KAVEL_CELL(NWAddObjectToSet);
inline KAVEL_CELL(NWDeleteObjectFromSet);
inline KAVEL_CELL(NWGetBinderyAccessLevel);
inline KAVEL_CELL(NWGetAccountStatus);
inline KAVEL_CELL(NWScanObjectTrusteePaths);
inline KAVEL_CELL(NWParseNetWarePath);
inline KAVEL_CELL(NWGetEffectiveRights);
inline KAVEL_CELL(NWGetObjectEffectiveRights);
inline KAVEL_CELL(NWAddTrusteeToDirectory);
inline KAVEL_CELL(NWDeleteTrusteeFromDirectory);
inline KAVEL_CELL(NWAddTrustee);

}  // namespace NwProp::cells

namespace NwProp::detail {

// Where every operation of the unit leaves its codes, with 0 standing for the primary connection.
extern kavel::result::ErrorSink errors;

// Texts as the client takes them, cut to its buffers.
using ObjectName = nwbuf::Text<nwrec::OBJECT_NAME_SIZE>;
using PropertyName = nwbuf::Text<nwrec::PROPERTY_NAME_SIZE>;
using Password = nwbuf::Text<nwrec::PASSWORD_SIZE>;
using PathText = nwbuf::Text<nwrec::PATH_SIZE>;

// Trimmed and upper-cased: how names, property names and passwords go to the client.
std::string normalised(const std::string& text);

}  // namespace NwProp::detail
