// Where the web API lives: the built-in address of this build, or an override in local storage.
import { readKey, type KeyValueStorage } from '../storage/page_storage';

export const DEFAULT_API_BASE_URL: string = __TOVREN_API_BASE_URL__;

const API_URL_OVERRIDE_KEY = 'tovren_launcher_api_url';

function isLoopbackHost(hostname: string): boolean {
  const host = hostname.toLowerCase();
  return host === 'localhost' || host === '[::1]' || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host);
}

// An override may only point at https, or at plain http on this machine: the bearer token
// travels with every request.
function isAcceptableApiBase(text: string): boolean {
  try {
    const url = new URL(text);
    if (url.username !== '' || url.password !== '') return false;
    if (url.protocol === 'https:') return true;
    return url.protocol === 'http:' && isLoopbackHost(url.hostname);
  } catch {
    return false;
  }
}

export function getApiBaseUrlFrom(storage: KeyValueStorage, fallback: string = DEFAULT_API_BASE_URL): string {
  const override = readKey(storage, API_URL_OVERRIDE_KEY);
  if (typeof override === 'string') {
    const trimmed = override.trim();
    if (trimmed !== '' && isAcceptableApiBase(trimmed)) return trimmed;
  }
  return fallback;
}

// Turns an image reference of the web API into an address the page can load.
export function resolveAssetUrlFor(base: string, url: unknown): string | undefined {
  if (typeof url !== 'string') return undefined;
  const trimmed = url.trim();
  if (trimmed === '') return undefined;
  if (trimmed.startsWith('data:') || /^https?:\/\//i.test(trimmed)) return trimmed;
  const origin = base.endsWith('/api') ? base.slice(0, -'/api'.length) : base;
  return origin + (trimmed.startsWith('/') ? '' : '/') + trimmed;
}
