// One sentence for the user from any failure, as Velmora words them everywhere: a sentence of our
// own (this page's or one our procedures raise) as it is written; a foreign failure by its kind
// and keywords.
import { AuthError, DatabaseError, FormatError, FunctionError, NetworkError,
         TimeoutError } from './backend-request.js';

// Our procedures' sentences travel with SQLSTATE P0001 (a plain `raise exception`), which nothing
// else uses; a suspended school's refusal is a refusal of access with a sentence of ours.
const ownSentence = 'P0001';
const suspendedSchool = 'This school workspace is suspended. Changes are not allowed.';
const areaTags = ['Invitation: ', 'SBA: ', 'Mock: ', 'Promotion: '];

function containsAny(text, words) {
  return words.some((word) => text.includes(word));
}

function authMessage(error) {
  const text = error.message.toLowerCase();
  if (containsAny(text, ['invalid login', 'invalid credentials']))
    return 'Sign-in failed — Please check your email and password and try again.';
  if (text.includes('email not confirmed'))
    return 'Email not verified — Please verify your email before signing in.';
  if (containsAny(text, ['already registered', 'already exists']))
    return 'Account already exists — Try signing in instead.';
  if (containsAny(text, ['expired', 'session']))
    return 'Session expired — Please sign in again to continue.';
  return 'Authentication problem — Please try again.';
}

function databaseMessage(error) {
  const { message, code } = error;
  if (code === '42501' && message === suspendedSchool) return message;
  if (code === ownSentence) {
    const tag = areaTags.find((prefix) => message.startsWith(prefix));
    return tag ? message.slice(tag.length) : message;
  }
  if (code === 'PGRST202')
    return 'This feature needs the latest database update. Ask your administrator to apply the ' +
           'supplied migration, then retry.';
  if (code === 'PGRST200' || code === 'PGRST201')
    return 'This page needs the latest Velmora update. Contact your administrator to update the ' +
           'app and database.';
  const details = typeof error.details === 'string' ? error.details : JSON.stringify(error.details);
  const text = `${message} ${details}`.toLowerCase();
  if (containsAny(text, ['duplicate', 'unique constraint']))
    return 'This record already exists — Please use a different value.';
  if (containsAny(text, ['permission', 'row-level security', 'not allowed']))
    return 'Access denied — You don\'t have permission to perform this action.';
  if (code === '23503' || code === '23001')
    return 'This record is linked to other data and cannot be changed yet.';
  return 'We could not complete this request. Refresh and try again, or contact your administrator.';
}

function otherMessage(text) {
  const lower = text.toLowerCase();
  if (containsAny(lower, ['invalid email', 'email address']))
    return 'Invalid email address — Please enter a valid email address.';
  if (containsAny(lower, ['socketexception', 'network', 'connection']))
    return 'Connection problem — Please check your internet connection and try again.';
  if (containsAny(lower, ['timed out', 'timeout']))
    return 'The request took too long — Please try again.';
  if (lower.includes('not found')) return 'The requested record could not be found.';
  if (lower.includes('school profile'))
    return 'School profile not found — Please contact the school administrator.';
  return 'Something went wrong — Please try again. If the problem continues, contact your ' +
         'administrator.';
}

export function friendlyMessage(error) {
  if (error instanceof FunctionError) {
    const text = error.details?.error;
    return typeof text === 'string'
      ? text : 'The service could not be reached. Check your connection and try again.';
  }
  if (error instanceof AuthError) return authMessage(error);
  if (error instanceof DatabaseError) return databaseMessage(error);
  if (error instanceof FormatError) return error.message;
  if (error instanceof NetworkError) return otherMessage(`network ${error.message}`);
  if (error instanceof TimeoutError) return otherMessage(`timeout ${error.message}`);
  return otherMessage(String(error?.message ?? ''));
}

// A failure as the portal's sign-in page shows it, in its own words: the auth service's refusal
// as the service worded it, without its status or code ("Invalid login credentials"), and a
// sentence of ours as written. A connection that failed, a server that failed and any other
// foreign failure keep the shared sentences: their raw text is no sentence for a parent.
export function cleanError(error) {
  if (error instanceof AuthError && error.status >= 400 && error.status < 500) return error.message.trim();
  return friendlyMessage(error).trim();
}

// The failure's own text, without a generic prefix.
export function ownText(error) {
  return String(error?.message ?? error).replace('Exception: ', '');
}
