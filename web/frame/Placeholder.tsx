// Shown until the application shell is built.
export function Placeholder() {
  return (
    <main className="flex h-screen items-center justify-center bg-neutral-950 text-neutral-100">
      <h1 data-testid="placeholder-title" className="text-2xl font-semibold">Tovren Launcher</h1>
    </main>
  );
}
