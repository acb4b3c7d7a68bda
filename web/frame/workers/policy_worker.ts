// Starts a worker under the page's content-security policy. The launcher's scheme handler
// (Qt WebEngine 6.4) cannot send response headers, and a worker started from a script address
// takes its policy from that script's headers, so it would run under none. A worker started
// from a blob inherits the policy of the page that made it, so the script is read (over XHR:
// the page's fetch cannot reach the launcher's scheme) and started from a blob of itself.
// Until it runs, messages wait; a script that cannot be read is the worker's error.
export type PolicyWorker = Pick<Worker, 'postMessage' | 'terminate'> & {
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
};

function readScript(url: string): Promise<Blob> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', url);
    request.responseType = 'blob';
    request.onload = () => (request.status === 0 || request.status === 200 ? resolve(request.response as Blob) : reject(new Error(`worker script: ${request.status}`)));
    request.onerror = () => reject(new Error('worker script could not be read'));
    request.send();
  });
}

class BlobWorker implements PolicyWorker {
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  private worker: Worker | null = null;
  private waiting: [unknown, Transferable[] | StructuredSerializeOptions | undefined][] = [];
  private objectUrl: string | null = null;
  private ended = false;

  constructor(scriptUrl: string, name: string) {
    readScript(scriptUrl).then(
      (script) => this.begin(script, name),
      () => this.fail(),
    );
  }

  postMessage(message: unknown, options?: Transferable[] | StructuredSerializeOptions): void {
    if (this.ended) return;
    if (this.worker) this.worker.postMessage(message, options as StructuredSerializeOptions);
    else this.waiting.push([message, options]);
  }

  terminate(): void {
    this.ended = true;
    this.waiting = [];
    this.worker?.terminate();
    if (this.objectUrl) URL.revokeObjectURL(this.objectUrl);
    this.objectUrl = null;
  }

  private begin(script: Blob, name: string): void {
    if (this.ended) return;
    this.objectUrl = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
    try {
      this.worker = new Worker(this.objectUrl, { type: 'module', name });
    } catch {
      this.fail();
      return;
    }
    this.worker.onmessage = (event) => this.onmessage?.(event);
    this.worker.onerror = (event) => this.onerror?.(event);
    for (const [message, options] of this.waiting) this.worker.postMessage(message, options as StructuredSerializeOptions);
    this.waiting = [];
  }

  private fail(): void {
    if (!this.ended) this.onerror?.(new Event('error'));
  }
}

export function startPolicyWorker(scriptUrl: string, name: string): PolicyWorker | null {
  if (typeof Worker !== 'function' || typeof XMLHttpRequest !== 'function') return null;
  return new BlobWorker(scriptUrl, name);
}
