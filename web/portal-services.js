// The portal's data layer, loaded beside its first page (which can take typing without it) and
// handed to every page: the session, the backend client, the portal's service and how failures
// are worded (the sign-in page's own way among them).
import { AuthError, FormatError } from './backend-request.js';
import { AuthSession } from './auth-session.js';
import { BackendClient } from './backend-client.js';
import { cleanError, friendlyMessage } from './friendly-error.js';
import { noAccessSentence } from './portal-rules.js';
import { PortalService } from './portal-service.js';

// `settings`: answers a promise of the site's settings.
export function portalServices(settings) {
  const session = new AuthSession(settings);
  const client = new BackendClient(settings, session);
  return { session, client, service: new PortalService(client, session), friendlyMessage, cleanError,
           FormatError, AuthError, noAccessSentence };
}
