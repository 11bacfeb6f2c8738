-- The school library: titles with their copy counts, and the loans of copies to learners and
-- teachers. Staff of the school read both; administrators add and edit titles; loans change only
-- through issue_library_book and return_library_book (0911). The copies on the shelf are never
-- taken from a client: the database counts them from the open loans whenever a title or a loan
-- changes, so an edit made from counts read earlier cannot undo a loan issued in between.

create table public.library_books (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  title text not null default '' check (char_length(title) <= 300),
  author text check (char_length(author) <= 200),
  isbn text check (char_length(isbn) <= 40),
  category text check (char_length(category) <= 100),
  level integer check (level between 2 and 9),
  shelf text check (char_length(shelf) <= 100),
  total_copies integer not null check (total_copies between 1 and 100000),
  available_copies integer not null,
  active boolean not null default true,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint library_books_available check (available_copies between 0 and total_copies)
);
create index library_books_school_idx on public.library_books (school_id, title);

create table public.library_loans (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  book_id uuid not null references public.library_books (id),
  student_id uuid references public.students (id),
  teacher_user_id uuid constraint library_loans_teacher_user_id_fkey references public.school_users (id),
  issue_date date not null default current_date,
  due_date date not null,
  returned_at timestamptz,
  status text not null default 'issued' check (status in ('issued', 'returned')),
  notes text check (char_length(notes) <= 1000),
  issued_by uuid references auth.users (id) on delete set null,
  returned_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  constraint library_loans_one_borrower check ((student_id is null) <> (teacher_user_id is null))
);
create index library_loans_school_idx on public.library_loans (school_id, issue_date);
create index library_loans_open_idx on public.library_loans (book_id) where status = 'issued';
create index library_loans_student_idx on public.library_loans (student_id);
create index library_loans_teacher_idx on public.library_loans (teacher_user_id);

-- The copies on the shelf are the total less the open loans, whatever the statement said; a total
-- below the copies on loan, and archiving a title with copies out, are refused. A title's row is
-- locked by the statement that changes it, and the loan procedures lock it before they count, so
-- the count is that of the loans committed before this change.
create function velmora_private.library_books_copies() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_on_loan integer := 0;
begin
  if tg_op = 'UPDATE' then
    select count(*) into v_on_loan from public.library_loans where book_id = new.id and status = 'issued';
  end if;
  if new.total_copies < v_on_loan then
    raise exception 'A library title cannot have fewer copies than are on loan.';
  end if;
  if tg_op = 'UPDATE' and old.active and not new.active and v_on_loan > 0 then
    raise exception 'Return all copies before archiving this title.';
  end if;
  new.available_copies := new.total_copies - v_on_loan;
  return new;
end $$;

-- A title's counts follow every change of its loans: touching the title's row has its trigger
-- count them again.
create function velmora_private.library_loans_recount() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  update public.library_books set available_copies = available_copies
  where id in (new.book_id, old.book_id);
  return null;
end $$;

-- A title's creator is the client's caller; the title stays in its school.
create trigger library_books_copies before insert or update on public.library_books
  for each row execute function velmora_private.library_books_copies();
create trigger library_books_writer before insert on public.library_books
  for each row execute function velmora_private.stamp_writer('created_by');
create trigger library_books_touch before update on public.library_books
  for each row execute function velmora_private.touch_updated_at();
create trigger library_loans_recount after insert or delete or update of book_id, status on public.library_loans
  for each row execute function velmora_private.library_loans_recount();

revoke all on function velmora_private.library_books_copies(), velmora_private.library_loans_recount()
  from public;

alter table public.library_books enable row level security;
alter table public.library_loans enable row level security;
call velmora_private.add_staff_read_rule('public.library_books');
call velmora_private.add_staff_read_rule('public.library_loans');
create policy library_books_insert on public.library_books for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
create policy library_books_update on public.library_books for update to authenticated
  using (school_id = (select velmora_private.admin_write_school()))
  with check (school_id = (select velmora_private.admin_write_school()));
grant select, insert, update on public.library_books to authenticated;
grant select on public.library_loans to authenticated;
