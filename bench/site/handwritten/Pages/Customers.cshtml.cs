using Dapper;
using Microsoft.AspNetCore.Mvc;
using Microsoft.AspNetCore.Mvc.RazorPages;
using Microsoft.Data.Sqlite;

namespace Handwritten.Pages;

public sealed class Customer
{
    public long CustomerId { get; set; }
    public string? Company { get; set; }
    public string? Contact { get; set; }
    public string? City { get; set; }
    public string? Country { get; set; }
    public bool Active { get; set; }
}

public class CustomersModel(IConfiguration configuration) : PageModel
{
    const int PageSize = 20;

    [BindProperty(SupportsGet = true, Name = "p")] public int PageNumber { get; set; } = 1;
    public long Total { get; private set; }
    public List<Customer> Rows { get; private set; } = new();

    public async Task OnGetAsync()
    {
        await using var connection = new SqliteConnection(configuration.GetConnectionString("Default"));
        await connection.OpenAsync();
        Total = await connection.ExecuteScalarAsync<long>("SELECT COUNT(*) FROM customers");
        Rows = (await connection.QueryAsync<Customer>(
            "SELECT customer_id AS CustomerId, company, contact, city, country, active FROM customers " +
            "ORDER BY customer_id LIMIT @take OFFSET @skip",
            new { take = PageSize, skip = (Math.Max(1, PageNumber) - 1) * PageSize })).AsList();
    }
}
