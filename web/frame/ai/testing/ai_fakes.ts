// Fakes for the assistant service's tests: provider replies, a recording fetch and the stores.
import { vi } from 'vitest';
import { createMemorySecretBackend, createSecretStore, type SecretBackend, type SecretStore } from '../../secrets/secret_store';
import { MemoryStorage } from '../../testing/api_fakes';
import { AiService } from '../ai_service';

export { MemoryStorage };

// A streamed reply whose body arrives in exactly these pieces; a text piece is encoded as UTF-8.
export function streamedReply(pieces: (string | Uint8Array)[], init: ResponseInit = { status: 200 }): Response {
  const encoder = new TextEncoder();
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const piece of pieces) controller.enqueue(typeof piece === 'string' ? encoder.encode(piece) : piece);
      controller.close();
    },
  });
  return new Response(body, init);
}

// A body that hands out its pieces one read at a time, so a test can watch what arrives when.
export function pacedReply(): { response: Response; push(piece: string): void; fail(error: unknown): void; end(): void } {
  const encoder = new TextEncoder();
  let controller!: ReadableStreamDefaultController<Uint8Array>;
  const body = new ReadableStream<Uint8Array>({
    start(c) {
      controller = c;
    },
  });
  return {
    response: new Response(body, { status: 200 }),
    push: (piece) => controller.enqueue(encoder.encode(piece)),
    fail: (error) => controller.error(error),
    end: () => controller.close(),
  };
}

export const jsonReply = (body: unknown, status = 200, statusText = 'OK'): Response =>
  new Response(JSON.stringify(body), { status, statusText, headers: { 'Content-Type': 'application/json' } });

export const textReply = (body: string, status: number, statusText: string): Response => new Response(body, { status, statusText });

export interface SentRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  // The body text exactly as sent, so key order can be checked.
  body: string | undefined;
  signal: AbortSignal | undefined;
}

export function recordingFetch(reply: (request: SentRequest) => Response | Promise<Response>) {
  const sent: SentRequest[] = [];
  const fetch = vi.fn(async (url: string, init: RequestInit) => {
    const request: SentRequest = {
      url,
      method: init.method ?? 'GET',
      headers: { ...(init.headers as Record<string, string>) },
      body: typeof init.body === 'string' ? init.body : undefined,
      signal: init.signal ?? undefined,
    };
    sent.push(request);
    return reply(request);
  });
  return { fetch, sent };
}

export function quietLogger() {
  const warnings: unknown[][] = [];
  const errors: unknown[][] = [];
  return { warnings, errors, warn: (...args: unknown[]) => void warnings.push(args), error: (...args: unknown[]) => void errors.push(args) };
}

export interface Harness {
  service: AiService;
  storage: MemoryStorage;
  secrets: SecretStore;
  backend: SecretBackend;
  logger: ReturnType<typeof quietLogger>;
  sent: SentRequest[];
  fetch: ReturnType<typeof recordingFetch>['fetch'];
}

export function harness(reply: (request: SentRequest) => Response | Promise<Response> = () => jsonReply({})): Harness {
  const storage = new MemoryStorage();
  const backend = createMemorySecretBackend();
  const logger = quietLogger();
  const secrets = createSecretStore(backend, logger);
  const { fetch, sent } = recordingFetch(reply);
  return { service: new AiService({ storage, secrets, fetch, logger }), storage, secrets, backend, logger, sent, fetch };
}
