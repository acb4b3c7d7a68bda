// Reading the providers' replies: the error message of a refused request, and the text pieces
// of a streamed reply sent as server-sent-event lines.

// The `message` of the reply's JSON `error` object, or null when the body has none.
export async function replyErrorMessage(response: Response): Promise<string | null> {
  let body: unknown;
  try {
    body = JSON.parse(await response.text());
  } catch {
    return null;
  }
  const error = typeof body === 'object' && body !== null ? (body as { error?: unknown }).error : undefined;
  const message = typeof error === 'object' && error !== null ? (error as { message?: unknown }).message : undefined;
  return typeof message === 'string' && message !== '' ? message : null;
}

export interface StreamReading {
  // Gemini, Claude or OpenAI, as the error texts name the provider.
  label: string;
  // The text piece one parsed event carries; empty when it carries none.
  pieceOf(payload: unknown): string;
  onChunk(piece: string): void;
}

// Hands each text piece to onChunk as soon as its line is complete and resolves to the whole
// reply. Reader failures (network loss, abort) reach the caller unchanged.
export async function readStreamedReply(response: Response, { label, pieceOf, onChunk }: StreamReading): Promise<string> {
  if (!response.ok) {
    const message = await replyErrorMessage(response);
    throw new Error(message ?? `${label} API returned error ${response.status}: ${response.statusText}`);
  }
  if (!response.body) throw new Error(`${label} response has no body stream`);
  const reader = response.body.getReader();
  const decoder = new TextDecoder('utf-8');
  let buffer = '';
  let reply = '';
  let finished = false;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      buffer += decoder.decode(value, { stream: true });
      const lines = buffer.split('\n');
      // The last piece may be the start of a line that the next chunk completes.
      buffer = lines.pop() ?? '';
      for (const line of lines) {
        const piece = pieceOfLine(line, pieceOf);
        if (piece === '') continue;
        reply += piece;
        onChunk(piece);
      }
    }
    finished = true;
  } finally {
    // A reply given up half-way (a throwing onChunk) must not keep its connection open.
    if (!finished) void reader.cancel().catch(() => undefined);
  }
  return reply;
}

function pieceOfLine(line: string, pieceOf: (payload: unknown) => string): string {
  const trimmed = line.trim();
  if (!trimmed.startsWith('data: ')) return '';
  const data = trimmed.slice('data: '.length).trim();
  if (data === '[DONE]') return '';
  let payload: unknown;
  try {
    payload = JSON.parse(data);
  } catch {
    return '';
  }
  return pieceOf(payload);
}
