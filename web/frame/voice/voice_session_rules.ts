// The rules of a voice session: which ICE servers a connection uses, who of two peers offers,
// which mesh connections want repair, and how signals are read. The replies themselves come
// decoded (api/records_social.ts): a known session mode, a room of entries that name a user.

export const VOICE_HEARTBEAT_MS = 2000;
export const VOICE_SIGNAL_POLL_MS = 1000;

export const DEFAULT_ICE_SERVERS: readonly RTCIceServer[] = Object.freeze([
  { urls: 'stun:stun.l.google.com:19302' },
  { urls: 'stun:stun1.l.google.com:19302' },
  { urls: 'stun:stun2.l.google.com:19302' },
  { urls: 'stun:stun3.l.google.com:19302' },
  { urls: 'stun:stun4.l.google.com:19302' },
  { urls: 'stun:stun.cloudflare.com:3478' },
]);

// A session that names its own servers replaces the list for good; one that names none keeps
// whatever the last one named.
export function iceServersAfter(current: RTCIceServer[], offered: unknown): RTCIceServer[] {
  return Array.isArray(offered) && offered.length > 0 ? (offered as RTCIceServer[]) : current;
}

// The lower id offers. Ids compare as text by UTF-16 code units, never as numbers, so both
// sides of a pair always agree.
export function isInitiator(ownId: string, peerId: string): boolean {
  return ownId < peerId;
}

// A mesh connection that is missing, closed or failed is made anew by the initiator.
export function needsNewConnection(connection: RTCPeerConnection | undefined): boolean {
  return !connection || connection.connectionState === 'closed' || connection.connectionState === 'failed';
}

export function signalTypeOf(signal: { signalType?: unknown; type?: unknown }): string {
  return String(signal.signalType ?? signal.type ?? '');
}

// Payloads travel as JSON text; a web API that hands back the parsed object is read the same.
export function readSignalPayload(payload: unknown): unknown {
  return typeof payload === 'string' ? JSON.parse(payload) : payload;
}

const ADDRESS_PATTERNS: RegExp[] = [
  // IPv4, with an optional port.
  /\b\d{1,3}(?:\.\d{1,3}){3}(?::\d+)?\b/g,
  // IPv6: two or more colons between hex groups ("fe80::1", "::1", "2001:db8:0:0:0:0:0:1").
  /(?:[0-9a-f]{0,4}:){2,7}[0-9a-f]{1,4}\b/gi,
  // Obfuscated host names of the web view's candidates.
  /\b[0-9a-f-]{36}\.local\b/gi,
];

// The web view's parse errors quote the offending description or candidate line, which names
// this machine's addresses: the log (which users paste into bug reports) gets the first line
// of a message with every address masked.
export function logSafeMessage(message: string): string {
  let safe = message.split(/\r?\n/)[0];
  for (const pattern of ADDRESS_PATTERNS) safe = safe.replace(pattern, '<address>');
  return safe;
}
