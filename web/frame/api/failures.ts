// How a web API call can fail, told apart so that views react to the cause rather than to a
// message: the service could not be reached (no connection, no answer in time, or a failure of
// its own), it refused the request, it no longer accepts the session, or the caller cancelled.
// A success reply the page cannot read is a ReplyShapeError (read_reply.ts).

export type FailureKind = 'unreachable' | 'refused' | 'session' | 'cancelled';

// Why the service counts as unreachable: nothing came back (the connection failed, or an error
// page came without the headers that let the page read it), no answer within the deadline, or
// an answer that says the service itself failed (5xx).
export type UnreachableReason = 'network' | 'timeout' | 'server';

export class ApiFailure extends Error {
  readonly kind: FailureKind;
  readonly reason: UnreachableReason | null;
  // The reply's status, when one came.
  readonly status: number | null;
  // The cause in a few plain words that fit after "…: " in a view's own sentence.
  readonly causeText: string;
  // How long the service asked to be left alone (its Retry-After header, as it came).
  readonly retryAfter: string | null;

  constructor(
    kind: FailureKind,
    message: string,
    options: { status?: number | null; reason?: UnreachableReason | null; causeText?: string; cause?: unknown; retryAfter?: string | null } = {},
  ) {
    super(message);
    this.name = 'ApiFailure';
    this.kind = kind;
    this.reason = options.reason ?? null;
    this.status = options.status ?? null;
    this.causeText = options.causeText ?? message;
    this.retryAfter = options.retryAfter ?? null;
    if (options.cause !== undefined) (this as { cause?: unknown }).cause = options.cause;
  }
}

const NO_CONNECTION = 'the web service cannot be reached';
const noAnswerWithin = (ms: number) => {
  const seconds = Math.max(1, Math.round(ms / 1000));
  return `the web service did not answer within ${seconds} second${seconds === 1 ? '' : 's'}`;
};
const serviceFailed = (status: number) => `the web service failed to handle the request (HTTP ${status})`;

const sentence = (cause: string) => cause.charAt(0).toUpperCase() + cause.slice(1);

export function networkFailure(cause: unknown): ApiFailure {
  return new ApiFailure('unreachable', `${sentence(NO_CONNECTION)}. Check the connection and try again.`, { reason: 'network', causeText: NO_CONNECTION, cause });
}

export function timeoutFailure(deadlineMs: number): ApiFailure {
  const cause = noAnswerWithin(deadlineMs);
  return new ApiFailure('unreachable', `${sentence(cause)}. Try again later.`, { reason: 'timeout', causeText: cause });
}

export function cancelledFailure(): ApiFailure {
  return new ApiFailure('cancelled', 'The request was cancelled.', { causeText: 'the request was cancelled' });
}

export const SESSION_ENDED_TEXT = 'Your session has ended. Sign in again.';

function kindOfStatus(status: number): FailureKind {
  if (status === 401) return 'session';
  if (status >= 500) return 'unreachable';
  return 'refused';
}

// A failure reply, with the words the operation gives it (the reply's own error text, or the
// operation's fixed text). Its cause is the reply's error when it gave one.
export function replyFailure(status: number, message: string, replyError: string | null = null, retryAfter: string | null = null): ApiFailure {
  const kind = kindOfStatus(status);
  if (kind === 'unreachable') return new ApiFailure(kind, message, { status, reason: 'server', causeText: serviceFailed(status), retryAfter });
  const own = replyError ? replyError.replace(/[.!]+$/, '') : null;
  const causeText = own ?? (kind === 'session' ? 'the web service no longer accepts this session' : `the web service refused the request (HTTP ${status})`);
  return new ApiFailure(kind, message, { status, causeText, retryAfter });
}

// A 5xx reply whose body gives no words of its own (an error page).
export function serverFailure(status: number, retryAfter: string | null = null): ApiFailure {
  const cause = serviceFailed(status);
  return new ApiFailure('unreachable', `${sentence(cause)}. Try again later.`, { status, reason: 'server', causeText: cause, retryAfter });
}

// A change the web API did not confirm because it could not be reached; the page keeps it on
// this machine only (the title list's local copy), where the next successful load of the
// catalogue replaces it.
export class SavedLocallyFailure extends ApiFailure {
  constructor(cause: unknown) {
    const why = cause instanceof ApiFailure ? cause.causeText : 'the request failed';
    super('unreachable', `Saved on this machine only: ${why}. Save again once the web service can be reached.`, {
      reason: cause instanceof ApiFailure ? cause.reason : 'network',
      causeText: why,
      cause,
    });
    this.name = 'SavedLocallyFailure';
  }
}

export function isApiFailure(error: unknown, kind?: FailureKind): error is ApiFailure {
  return error instanceof ApiFailure && (kind === undefined || error.kind === kind);
}

// Whether the request was never answered (no connection, or no answer in time): what the page
// has offline copies for. A failure reply of the service is an answer.
export function isUnanswered(error: unknown): boolean {
  return isApiFailure(error, 'unreachable') && error.reason !== 'server';
}

// Errors the script engine raises (a programming fault, a refused browser call): their texts are
// not the system's words and never reach a view.
const ENGINE_ERRORS = [TypeError, SyntaxError, RangeError, ReferenceError, EvalError, URIError];
function isEngineError(error: Error): boolean {
  return ENGINE_ERRORS.some((kind) => error instanceof kind) || (typeof DOMException !== 'undefined' && error instanceof DOMException);
}

// The words a view may show for a failure: the system's own message (a failure of the web
// API, a client text such as "You must be logged in to chat", the reply's error), else the
// view's fallback. The engine's own texts ("Failed to fetch", "Cannot read properties of null")
// are never shown.
export function userMessage(error: unknown, fallback: string): string {
  if (error instanceof Error) return error.message && !isEngineError(error) ? error.message : fallback;
  if (typeof error === 'string' && error !== '') return error;
  return fallback;
}

// The cause of a failure in a few plain words that fit after "…: " ("the web service cannot be
// reached", or the service's own words such as "Message too long").
export function plainCause(error: unknown): string {
  if (error instanceof ApiFailure) return error.causeText;
  const own = userMessage(error, '');
  if (own === '') return 'something went wrong on this page';
  return own.replace(/[.!]+$/, '');
}

// A view's sentence with the cause after it: "Failed to send: the web service cannot be reached."
export function withCause(lead: string, error: unknown): string {
  const cause = plainCause(error);
  return `${lead}: ${cause}${/[.!?]$/.test(cause) ? '' : '.'}`;
}
