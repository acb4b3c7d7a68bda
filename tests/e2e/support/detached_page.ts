// Reads the launcher's page over the DevTools protocol without staying attached: while DevTools
// is attached the engine keeps the page from freezing, which is what some tests look at.
import WebSocket from 'ws';
import { PAGE_URL } from './launcher.ts';

// Runs `expression` in the page (awaiting a promise it returns) and detaches.
export async function evaluateDetached<T>(devtoolsPort: number, expression: string): Promise<T> {
  const targets = (await (await fetch(`http://127.0.0.1:${devtoolsPort}/json/list`)).json()) as { type: string; url: string; webSocketDebuggerUrl: string }[];
  const page = targets.find((target) => target.type === 'page' && target.url === PAGE_URL);
  if (!page) throw new Error('no page of the launcher over DevTools');
  const ws = new WebSocket(page.webSocketDebuggerUrl);
  try {
    await new Promise((resolve, reject) => {
      ws.once('open', resolve);
      ws.once('error', reject);
    });
    const reply = await new Promise<{ result?: { result: { value: T }; exceptionDetails?: { text: string } } }>((resolve) => {
      ws.on('message', (data) => {
        const message = JSON.parse(data.toString());
        if (message.id === 1) resolve(message);
      });
      ws.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, awaitPromise: true, returnByValue: true } }));
    });
    if (!reply.result || reply.result.exceptionDetails) throw new Error(`the page could not evaluate: ${reply.result?.exceptionDetails?.text ?? 'no reply'}`);
    return reply.result.result.value;
  } finally {
    ws.close();
    await new Promise((resolve) => (ws.readyState === WebSocket.CLOSED ? resolve(undefined) : ws.once('close', resolve)));
  }
}
