// The parent and learner portal's data service: the seven remote procedures a signed-in parent or
// learner calls. The backend decides, from the signed-in identity, what each answer holds; this
// service only sends the parameters and checks the answers' shapes.
import { FormatError } from './backend-request.js';
import { sortedByName } from './name-order.js';

const unexpected = 'The portal returned an unexpected response.';

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function objectOf(value) {
  if (!isObject(value)) throw new FormatError(unexpected);
  return { ...value };
}

function objectsOf(value) {
  if (value === null || value === undefined) return [];
  if (!Array.isArray(value)) throw new FormatError(unexpected);
  return value.map(objectOf);
}

// The picture a "data:image/…;base64," address holds, or null.
function blobOfAddress(address) {
  const comma = address.indexOf(',');
  const kind = /^data:(image\/[a-z+.-]+);base64$/i.exec(address.slice(0, comma));
  if (comma < 0 || !kind) return null;
  const text = atob(address.slice(comma + 1));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  return new Blob([bytes], { type: kind[1] });
}

// A school code travels as given, or as null when there is none.
function code(schoolCode) {
  return schoolCode ?? null;
}

export class PortalService {
  // `client`: the BackendClient; `session`: the AuthSession.
  constructor(client, session) {
    this.client = client;
    this.session = session;
  }

  async #signedIn() {
    return (await this.session.current()) !== null;
  }

  async claimAccess(schoolCode) {
    if (!(await this.#signedIn())) return null;
    const reply = await this.#claim(schoolCode);
    if (reply === null || reply === undefined) return null;
    if (Array.isArray(reply)) return reply.length === 0 ? null : objectOf(reply[0]);
    return objectOf(reply);
  }

  // The claim as the sign-in page reads it: the access row (the answer's first element, or the
  // answer itself), or null when the answer holds none, whatever else it holds.
  async claimedAccess(schoolCode) {
    if (!(await this.#signedIn())) return null;
    const reply = await this.#claim(schoolCode);
    const row = Array.isArray(reply) ? reply[0] : reply;
    return isObject(row) ? { ...row } : null;
  }

  #claim(schoolCode) {
    return this.client.rpc('claim_portal_access', { p_school_code: code(schoolCode) });
  }

  async myAccess(schoolCode) {
    if (!(await this.#signedIn())) return null;
    const reply = await this.client.rpc('velmora_portal_account', { p_school_code: code(schoolCode) });
    return reply === null || reply === undefined ? null : objectOf(reply);
  }

  async linkedStudents(schoolCode) {
    const learners = objectsOf(await this.client.rpc('velmora_portal_learners',
                                                     { p_school_code: code(schoolCode) }));
    return sortedByName(learners, (learner) => (typeof learner.full_name === 'string' ? learner.full_name : ''));
  }

  async termsForStudent(studentId) {
    return objectsOf(await this.client.rpc('velmora_portal_terms', { p_student_id: studentId }));
  }

  async overview(schoolCode, studentId, termId) {
    return objectOf(await this.client.rpc('velmora_portal_overview', {
      p_student_id: studentId, p_term_id: termId, p_school_code: code(schoolCode),
    }));
  }

  async announcements(schoolCode, studentId) {
    return objectsOf(await this.client.rpc('velmora_portal_announcements', {
      p_student_id: studentId, p_school_code: code(schoolCode),
    }));
  }

  async publishedReport(schoolCode, studentId, termId) {
    return objectOf(await this.client.rpc('velmora_portal_report', {
      p_student_id: studentId, p_term_id: termId, p_school_code: code(schoolCode),
    }));
  }

  // The code of the school whose id is given, as the account may read it; null when unknown.
  async schoolCodeOf(schoolId) {
    if (typeof schoolId !== 'string' || schoolId === '') return null;
    const rows = await this.client.select(
      'schools', `select=school_code&id=eq.${encodeURIComponent(schoolId)}&limit=1`);
    const found = Array.isArray(rows) ? rows[0]?.school_code : null;
    return typeof found === 'string' && found !== '' ? found : null;
  }

  // A learner's photo brought into the page's memory (never the browser's cache) at the size it is
  // drawn: storage is asked for the rendition the transform names, as WebP where it can; a backend
  // that serves no renditions of pictures gives the stored photo whole. A picture given in place is
  // taken as it is. Null when there is none or on any failure, or after `limitMs` when given.
  async photo(reference, transform, limitMs = null) {
    const controller = new AbortController();
    const timer = limitMs === null ? null : setTimeout(() => controller.abort(), limitMs);
    try {
      const trimmed = typeof reference === 'string' ? reference.trim() : '';
      if (trimmed === '') return null;
      if (trimmed.startsWith('data:image/')) return blobOfAddress(trimmed);
      if (/^https?:\/\//.test(trimmed)) {
        const response = await fetch(trimmed, {
          cache: 'no-store', credentials: 'omit', referrerPolicy: 'no-referrer', signal: controller.signal,
          headers: { Accept: 'image/webp,image/*;q=0.8' },
        });
        return response.ok ? await response.blob() : null;
      }
      return await this.client.picture('student-photos', trimmed, transform, controller.signal) ??
             await this.client.picture('student-photos', trimmed, null, controller.signal);
    } catch {
      return null;
    } finally {
      clearTimeout(timer);
    }
  }
}
